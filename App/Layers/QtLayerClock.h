#pragma once

#include "Layers/LayerClock.h"

namespace tesselwick {

// Media time from the steady clock; tasks run on Qt's event loop of the main thread.
class QtLayerClock final : public LayerClock {
public:
    double now() const override;
    void post(std::function<void()> task) override;
    void schedule(double seconds, std::function<void()> task) override;
};

}  // namespace tesselwick
