#pragma once

#include <memory>

namespace tesselwick {

// Marks one piece of main-thread work, such as a background job's
// continuation, as cancelled. The owner keeps the token in a task field and
// cancels it; the continuation captures it and checks isCancelled() when it
// comes back to the main loop. Main thread only: background threads share a
// CancelFlag instead.
class TaskToken {
public:
    static std::shared_ptr<TaskToken> make() { return std::make_shared<TaskToken>(); }

    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

}  // namespace tesselwick
