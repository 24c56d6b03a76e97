/*
 * Folds repeated requests into one posted run by means of a pending flag, which the posted task
 * reaches through a weak pointer.
 */
#include "Runtime/CoalescedTask.h"

namespace tesselwick {

CoalescedTask::CoalescedTask(std::shared_ptr<MainLoop> loop, std::function<void()> work)
    : loop_(std::move(loop)), state_(std::make_shared<State>(State{std::move(work)})) {}

void CoalescedTask::request() {
    if (state_->pending) return;
    state_->pending = true;
    std::weak_ptr<State> weak = state_;
    loop_->post([weak] {
        auto state = weak.lock();
        if (!state || !state->pending) return;
        // Cleared before the work, so a request made during it posts another run.
        state->pending = false;
        state->work();
    });
}

}  // namespace tesselwick
