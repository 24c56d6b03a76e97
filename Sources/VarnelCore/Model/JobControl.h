#pragma once

#include <sys/types.h>

#include <mutex>
#include <optional>

namespace varnel {

// The cancellable handle of one conversion job, shared (std::shared_ptr) by its
// owner, the task that runs it and the Stop button. Cancelling also ends the
// child process the job is running at that moment.
class JobControl {
public:
    JobControl() = default;
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // Throws CancellationError once the job is cancelled.
    void check() const;
    bool isCancelled() const;
    // Safe from any thread, any number of times. Asks the running child's
    // process group to terminate (SIGTERM); LocalProcess::run escalates.
    void cancel();

    // Used by LocalProcess::run: records the running child (its pid is also its
    // process group) and answers whether the job is cancelled.
    bool attachChild(pid_t child);
    // Forgets the child before it is reaped, so a late cancel never signals a
    // recycled pid; answers whether the job is cancelled.
    bool detachChild();

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::optional<pid_t> child_;
};

}  // namespace varnel
