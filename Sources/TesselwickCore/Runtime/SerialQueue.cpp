#include "Runtime/SerialQueue.h"

namespace tesselwick {

SerialQueue::SerialQueue(std::shared_ptr<Workers> workers, Workers::Priority priority)
    : workers_(std::move(workers)), priority_(priority) {}

void SerialQueue::async(Workers::Job job) {
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
        if (state_->running) return;
        state_->running = true;
    }
    // The drain holds the state, so jobs already queued run even after the queue is gone.
    workers_->run(priority_, [state = state_] { drain(state); });
}

void SerialQueue::drain(const std::shared_ptr<State>& state) {
    for (;;) {
        Workers::Job job;
        {
            std::lock_guard lock(state->mutex);
            if (state->jobs.empty()) {
                state->running = false;
                return;
            }
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        job();
    }
}

}  // namespace tesselwick
