/*
 * Keeps a clock for the turning balls that excludes time spent on hold, and redraws the tracked
 * balls at a given angle. Layers are held weakly, so each turn checks again that a ball still
 * shows.
 */
#include "Canvas/BallSpin.h"

#include <algorithm>

#include "Canvas/ItemLayer.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

bool BallSpin::showsBall(const ItemLayer& layer) {
    return layer.kind == ItemKind::region && !layer.ball->isHidden() && !layer.ball->items().empty();
}

// While held, the clock stays put: with 2 s held before and a hold since 10, time 13 gives 13 - (2
// + 3) = 8, just as time 10 did.
double BallSpin::time(double mediaTime) const {
    double held = held_;
    if (heldSince_) held += std::max(0.0, mediaTime - *heldSince_);
    return mediaTime - held;
}

void BallSpin::release(double now) {
    if (!heldSince_) return;
    held_ += std::max(0.0, now - *heldSince_);
    heldSince_.reset();
}

void BallSpin::track(const UUID& id, const std::shared_ptr<ItemLayer>& layer) {
    if (showsBall(*layer))
        inView_.insert_or_assign(id, layer);
    else
        inView_.erase(id);
}

void BallSpin::turn(double angle) const {
    QuietTransaction quiet;
    for (const auto& [id, weak] : inView_) {
        auto layer = weak.lock();
        // Since then it may have gone back to the pool or opened.
        if (layer && layer->superlayer() && !layer->ball->isHidden() && !layer->ball->items().empty())
            layer->ball->render(angle);
    }
}

}  // namespace tesselwick
