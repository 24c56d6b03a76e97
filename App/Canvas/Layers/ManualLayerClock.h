#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Canvas/Layers/LayerClock.h"

namespace tesselwick {

// A virtual clock from 0 for tests: advance(seconds) runs posted tasks and the
// scheduled ones that fall due, in time order, moving the clock to each.
class ManualLayerClock final : public LayerClock {
public:
    double now() const override { return now_; }
    void post(std::function<void()> task) override { schedule(0, std::move(task)); }
    void schedule(double seconds, std::function<void()> task) override;
    void advance(double seconds);
    // Runs what is due now without moving the clock.
    void runPending() { advance(0); }

private:
    double now_ = 0;
    std::uint64_t sequence_ = 0;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> timers_;
};

}  // namespace tesselwick
