#pragma once

#include <mutex>

namespace tesselwick {

// A cancel mark shared, through std::shared_ptr, by the main thread and
// background work: the main thread cancels, a background loop polls
// isCancelled() and stops. The flag is only read and written under its lock.
class CancelFlag {
public:
    void cancel() {
        std::lock_guard lock(lock_);
        value_ = true;
    }
    void reset() {
        std::lock_guard lock(lock_);
        value_ = false;
    }
    bool isCancelled() const {
        std::lock_guard lock(lock_);
        return value_;
    }

private:
    mutable std::mutex lock_;
    bool value_ = false;
};

}  // namespace tesselwick
