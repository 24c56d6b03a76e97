/*
 * Keeps tasks in a map ordered by due time, then by order of scheduling, and runs them
 * synchronously inside advance().
 */
#include "Canvas/Layers/ManualLayerClock.h"

#include <cmath>

namespace tesselwick {

void ManualLayerClock::schedule(double seconds, std::function<void()> task) {
    if (!(seconds > 0)) seconds = 0;  // NaN and negative delays run on the next turn
    timers_.emplace(std::make_pair(now_ + seconds, sequence_++), std::move(task));
}

void ManualLayerClock::advance(double seconds) {
    double end = now_ + (std::isfinite(seconds) && seconds > 0 ? seconds : 0);
    while (!timers_.empty() && timers_.begin()->first.first <= end) {
        // Taken out before it runs, so the task may schedule others; one due by `end` still runs
        // in this call.
        auto node = timers_.extract(timers_.begin());
        if (node.key().first > now_) now_ = node.key().first;
        node.mapped()();
    }
    now_ = end;
}

}  // namespace tesselwick
