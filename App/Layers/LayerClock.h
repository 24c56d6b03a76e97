#pragma once

#include <functional>
#include <memory>

namespace tesselwick {

// The time and the main loop the layer engine runs on. Media time (`now`) is a
// continuous clock in seconds; `post` runs a task on a later turn of the loop and
// `schedule` after a delay. MainLoopLayerClock adapts the app's main loop to
// this; tests run it over a ManualLoop.
class LayerClock {
public:
    virtual ~LayerClock() = default;
    virtual double now() const = 0;
    virtual void post(std::function<void()> task) = 0;
    virtual void schedule(double seconds, std::function<void()> task) = 0;

    // The clock every layer reads. A steady clock on Qt's event loop until one is installed.
    static LayerClock& shared();
    static void install(std::shared_ptr<LayerClock> clock);
};

}  // namespace tesselwick
