/*
 * Keeps the waiting timer's id in a slot shared with the scheduled task; an empty slot means
 * nothing waits.
 */
#include "Runtime/Debouncer.h"

namespace tesselwick {

Debouncer::Debouncer(std::shared_ptr<MainLoop> loop, double delay)
    : loop_(std::move(loop)), delay_(delay), pending_(std::make_shared<std::optional<MainLoop::TimerID>>()) {}

void Debouncer::trigger(MainLoop::Task task) {
    cancel();
    auto pending = pending_;
    *pending_ = loop_->schedule(delay_, [pending, task = std::move(task)] {
        // Emptied before the task runs, so a trigger made inside it starts a fresh timer that
        // stays recorded.
        pending->reset();
        task();
    });
}

void Debouncer::cancel() {
    if (!*pending_) return;
    loop_->cancel(**pending_);
    pending_->reset();
}

bool Debouncer::isPending() const { return pending_->has_value(); }

}  // namespace tesselwick
