#include "VarnelCore/Model/JobControl.h"

#include <csignal>

#include "VarnelCore/Model/VarnelError.h"

namespace varnel {

void JobControl::check() const {
    if (isCancelled()) throw CancellationError();
}

bool JobControl::isCancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void JobControl::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    // kill() does not block; sending it under the lock is what keeps the pid
    // from being reaped and reused between reading it and signalling it.
    if (child_) ::kill(-*child_, SIGTERM);
}

bool JobControl::attachChild(pid_t child) {
    std::lock_guard guard(lock_);
    child_ = child;
    return cancelled_;
}

bool JobControl::detachChild() {
    std::lock_guard guard(lock_);
    child_.reset();
    return cancelled_;
}

}  // namespace varnel
