#pragma once

#include "Layers/LayerClock.h"
#include "Runtime/MainLoop.h"

namespace tesselwick {

// The app's main loop as the layer engine's clock: media time is the loop's
// now(), and animation ends are timers on the loop, so layer time and scheduled
// work agree (in tests, on a ManualLoop's virtual clock). The loop outlives it.
class MainLoopLayerClock final : public LayerClock {
public:
    explicit MainLoopLayerClock(MainLoop& loop) : loop_(loop) {}

    double now() const override;
    void post(std::function<void()> task) override;
    void schedule(double seconds, std::function<void()> task) override;

private:
    MainLoop& loop_;
};

}  // namespace tesselwick
