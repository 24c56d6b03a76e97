/*
 * Queues jobs in arrival order under a mutex and runs them on whichever thread calls runJob or
 * runAll, so run itself never executes anything.
 */
#include "Runtime/ManualWorkers.h"

#include <stdexcept>

namespace tesselwick {

void ManualWorkers::run(Priority priority, Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back({priority, std::move(job)});
}

std::size_t ManualWorkers::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

Workers::Priority ManualWorkers::priority(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return jobs_.at(index).priority;
}

void ManualWorkers::runJob(std::size_t index) {
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (index >= jobs_.size()) throw std::out_of_range("ManualWorkers: no job at that index");
        job = std::move(jobs_[index].job);
        jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Called after the lock is released: a job may call run to add another, and locking this
    // non-recursive mutex twice on one thread would hang.
    job();
}

std::size_t ManualWorkers::runAll() {
    std::size_t count = 0;
    while (pending() > 0) {
        runJob(0);
        ++count;
    }
    return count;
}

}  // namespace tesselwick
