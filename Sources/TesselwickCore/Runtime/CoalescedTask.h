#pragma once

#include <functional>
#include <memory>

#include "Runtime/MainLoop.h"

namespace tesselwick {

// Work that follows changes at most once per loop turn: any number of
// requests before the next turn run it once. Running it directly first
// answers the requests made so far. Nothing runs once the task is gone.
// Main thread only.
class CoalescedTask {
public:
    CoalescedTask(std::shared_ptr<MainLoop> loop, std::function<void()> work);
    CoalescedTask(const CoalescedTask&) = delete;
    CoalescedTask& operator=(const CoalescedTask&) = delete;

    void request();
    // Called at the start of the work when it runs directly.
    void markDone() { state_->pending = false; }
    bool isPending() const { return state_->pending; }

private:
    struct State {
        std::function<void()> work;
        bool pending = false;
    };
    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<State> state_;
};

}  // namespace tesselwick
