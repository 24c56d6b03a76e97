/*
 * Keeps two independent thread pools, each with its own queue, mutex and condition variable, and
 * picks one by the job's priority. The threads start in the pool's constructor and loop: wait,
 * take the oldest job, run it outside the lock. Shutdown sets a flag under the same mutex, wakes
 * every thread and joins them.
 */
#include "Runtime/ThreadWorkers.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace tesselwick {

namespace {

constexpr int kUtilityNiceness = 10;  // added to the process's niceness

// hardware_concurrency may return 0 when the count is unknown; the floor of 2 covers that, and the
// utility default then becomes 2 / 2 = 1 thread.
unsigned coreCount() { return std::max(2u, std::thread::hardware_concurrency()); }

}  // namespace

class ThreadWorkers::Pool {
public:
    Pool(unsigned threads, int niceness) {
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this, niceness] {
                // On Linux the niceness belongs to the calling thread only; it
                // is raised from the process's own, up to the limit of 19.
                if (niceness != 0) {
                    auto thread = static_cast<id_t>(syscall(SYS_gettid));
                    // From a niceness of 5 the thread goes to 5 + 10 = 15; from 12 it stops at 19.
                    setpriority(PRIO_PROCESS, thread, std::min(19, getpriority(PRIO_PROCESS, thread) + niceness));
                }
                work();
            });
        }
    }

    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        wake_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    void add(Job job) {
        {
            std::lock_guard lock(mutex_);
            // A job still running during shutdown may add more; they are dropped, as no thread
            // would take them.
            if (stopping_) return;
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Jobs must not throw: an exception that leaves a thread's function ends the process.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

ThreadWorkers::ThreadWorkers(unsigned userInitiatedThreads, unsigned utilityThreads)
    : userInitiated_(std::make_unique<Pool>(userInitiatedThreads ? userInitiatedThreads : coreCount(), 0)),
      utility_(std::make_unique<Pool>(utilityThreads ? utilityThreads : std::max(1u, coreCount() / 2),
                                       kUtilityNiceness)) {}

ThreadWorkers::~ThreadWorkers() = default;

void ThreadWorkers::run(Priority priority, Job job) {
    (priority == Priority::utility ? utility_ : userInitiated_)->add(std::move(job));
}

}  // namespace tesselwick
