#pragma once

#include <functional>

namespace tesselwick {

// Waits for a set of animations, then posts a block to the main loop.
class CompletionGroup {
public:
    void animationAdded() { ++pending_; }
    void animationFinished();
    void commit(std::function<void()> block);

private:
    void fireIfDone();
    int pending_ = 0;
    bool committed_ = false;
    std::function<void()> block_;
};

}  // namespace tesselwick
