/*
 * Passes a view's frame times on to a callback and requests a frame when it is unpaused.
 */
#include "Layers/DisplayLink.h"

#include "Layers/LayerView.h"

namespace tesselwick {

DisplayLink::DisplayLink(LayerView* view, Callback callback) : view_(view), callback_(std::move(callback)) {}

void DisplayLink::setPaused(bool paused) {
    paused_ = paused;
    if (!paused_ && view_) view_->scheduleFrame();
}

void DisplayLink::invalidate() {
    // Dropping the callback makes this final: after a later setPaused(false), fire() still has
    // nothing to call.
    callback_ = nullptr;
    paused_ = true;
}

void DisplayLink::fire(double timestamp, double targetTimestamp) {
    if (paused_ || !callback_) return;
    timestamp_ = timestamp;
    targetTimestamp_ = targetTimestamp;
    Callback callback = callback_;  // survives the link's release inside the call
    callback(*this);
}

}  // namespace tesselwick
