#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Workers.h"

namespace tesselwick {

// Workers on two thread pools, one per priority; utility threads run at a
// lower scheduling priority. Destroying it waits for the running jobs and
// drops the queued ones, so jobs must poll their cancel flags.
class ThreadWorkers final : public Workers {
public:
    // 0 threads means the machine's core count (at least 2) for user-initiated
    // work and half that for utility work.
    explicit ThreadWorkers(unsigned userInitiatedThreads = 0, unsigned utilityThreads = 0);
    ~ThreadWorkers() override;
    ThreadWorkers(const ThreadWorkers&) = delete;
    ThreadWorkers& operator=(const ThreadWorkers&) = delete;

    void run(Priority priority, Job job) override;

private:
    class Pool;
    std::unique_ptr<Pool> userInitiated_;
    std::unique_ptr<Pool> utility_;
};

}  // namespace tesselwick
