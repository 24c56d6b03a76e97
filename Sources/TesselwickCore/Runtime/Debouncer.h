#pragma once

#include <memory>
#include <optional>

#include "Runtime/MainLoop.h"

namespace tesselwick {

// One kind of delayed work on the main loop (saving, an index rebuild, a
// search): a new trigger replaces the pending one, so a burst of triggers runs
// the task once, `delay` seconds after the last. The task should hold its
// owner weakly; once the Debouncer is gone its pending task still runs.
// Main thread only.
class Debouncer {
public:
    Debouncer(std::shared_ptr<MainLoop> loop, double delay);
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    double delay() const { return delay_; }
    // Cancels the pending task and schedules `task` after the delay.
    void trigger(MainLoop::Task task);
    // Drops the pending task, if any.
    void cancel();
    bool isPending() const;

private:
    std::shared_ptr<MainLoop> loop_;
    double delay_;
    // Shared with the scheduled task, which clears it when it runs.
    std::shared_ptr<std::optional<MainLoop::TimerID>> pending_;
};

}  // namespace tesselwick
