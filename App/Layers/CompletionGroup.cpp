/*
 * Posts a block once it is committed and no animation is pending, whichever happens last.
 */
#include "Layers/CompletionGroup.h"

#include "Layers/LayerClock.h"

namespace tesselwick {

void CompletionGroup::animationFinished() {
    if (pending_ > 0) --pending_;
    fireIfDone();
}

void CompletionGroup::commit(std::function<void()> block) {
    committed_ = true;
    block_ = std::move(block);
    fireIfDone();
}

void CompletionGroup::fireIfDone() {
    if (!committed_ || pending_ > 0 || !block_) return;
    LayerClock::shared().post(std::move(block_));
    // A moved-from function has no specified state; clearing it prevents a second post.
    block_ = nullptr;
}

}  // namespace tesselwick
