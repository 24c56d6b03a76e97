/*
 * Plays the change between a group's collapsed and expanded look, and moves the camera to show a
 * given rect. runBallTransitions compares the looks taken earlier with the document and, for each
 * group that flipped, puts a temporary host layer over the world while the real layers are set to
 * opacity 0. finishTransition brings those layers back and removes the host. A non-interactive run
 * finishes itself when it comes to rest; an interactive one stays at its starting progress until
 * its caller drives it.
 */
#include <algorithm>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/BasicAnimation.h"

namespace tesselwick {

namespace {

// Rects that don't meet give a zero size, not a negative one: x ranges 0 to 10 and 20 to 30 give a
// width of max(10 - 20, 0) = 0.
Rect intersection(const Rect& a, const Rect& b) {
    const double x = std::max(a.minX(), b.minX());
    const double y = std::max(a.minY(), b.minY());
    const double w = std::min(a.maxX(), b.maxX()) - x;
    const double h = std::min(a.maxY(), b.maxY()) - y;
    return Rect(x, y, std::max(w, 0.0), std::max(h, 0.0));
}

}  // namespace

void CanvasView::runBallTransitions(bool interactive) {
    std::vector<GroupLook> looks = transitions_.takeLooks();
    auto board = controller_.lock();
    if (!board) return;
    for (const GroupLook& before : looks) {
        const CanvasItem* found = board->document().find(before.region.id);
        if (!found || found->isCollapsed == before.region.isCollapsed) continue;
        const CanvasItem item = *found;
        const bool collapsed = item.isCollapsed;
        const GroupLook after = look(item);
        // The collapsed look is passed first and the expanded one second, whichever way the group
        // is going.
        auto [scene, hidden] = this->scene(collapsed ? after : before, collapsed ? before : after);

        // A transition still running for this group is replaced. Cards the new one won't hide get
        // their opacity back first, dimmed if they lie outside the highlight.
        if (auto running = transitions_.find(item.id)) {
            // Cards that left the group meanwhile must not stay hidden for good.
            QuietTransaction quiet;
            for (const UUID& card : transitions_.releaseCards(item.id, hidden))
                if (auto layer = layers_.find(card); layer != layers_.end())
                    layer->second->setOpacity(board->highlight() && !board->highlight()->count(card) ? kDimmedOpacity : 1);
            running->remove();
        }

        auto transition = std::make_shared<BallTransition>(*services_.loop, item.id);
        transition->hiddenCards = hidden;
        // Progress 0 is the collapsed look and 1 the expanded one, so a collapse starts at 1 and
        // play(false) takes it down to 0.
        transition->progress = collapsed ? 1 : 0;
        {
            QuietTransaction quiet;
            transition->host->setActions(BallTransition::noActions());
            transition->clock->setActions(BallTransition::noActions());
            transition->host->setZPosition(kTransitionZ);
            transition->host->addSublayer(transition->clock);
            worldLayer_->addSublayer(transition->host);
        }
        BallTransition::Timeline timeline{transition->clock, 0};
        const GroupAnimation style = settings_.groupAnimation();
        BallTransition::builder(style, reduceMotion())(scene, timeline);
        // The end starts at 0 and is read after the builder has run; the floor covers a style that
        // leaves it very short.
        transition->duration = std::max(timeline.end, BallTransition::kShortestDuration);
        transition->scrub(transition->progress);
        transitions_.start(transition);

        {
            QuietTransaction quiet;
            if (auto layer = layers_.find(item.id); layer != layers_.end()) layer->second->setOpacity(0);
            for (const UUID& card : hidden)
                if (auto layer = layers_.find(card); layer != layers_.end()) layer->second->setOpacity(0);
        }
        if (interactive) continue;
        transition->haptic = true;
        // The callback captures the id, not the transition, which would otherwise own itself
        // through onRest and never be freed.
        transition->onRest = [finish = onView([id = item.id](CanvasView& view) { view.finishTransition(id); })](bool) {
            finish();
        };
        transition->play(!collapsed);
    }
}

std::shared_ptr<BallTransition> CanvasView::transition(const UUID& group) const {
    return transitions_.find(group);
}

void CanvasView::finishTransition(const UUID& group) {
    std::shared_ptr<BallTransition> transition = transitions_.finish(group);
    // A group without a transition ends here, so no layer is touched.
    if (!transition) return;

    auto fadeIn = BasicAnimation::make("opacity");
    fadeIn->fromValue = 0.0;
    fadeIn->duration = kRevealFade;
    auto board = controller_.lock();
    const std::optional<IDSet> highlight = board ? board->highlight() : std::nullopt;
    {
        QuietTransaction quiet;
        if (auto layer = layers_.find(group); layer != layers_.end()) {
            layer->second->setOpacity(1);
            layer->second->addAnimation(*fadeIn, "reveal");
        }
        for (const UUID& card : transition->hiddenCards) {
            auto layer = layers_.find(card);
            if (layer == layers_.end()) continue;
            // The highlight may have changed during the transition, so the opacity comes from the
            // board as it is now.
            layer->second->setOpacity(!highlight || highlight->count(card) ? 1.0 : kDimmedOpacity);
            layer->second->addAnimation(*fadeIn, "reveal");
        }
    }
    transition->remove();
    if (transition->haptic && services_.haptics) services_.haptics->levelChange();
}

void CanvasView::reveal(const Rect& rect) {
    const Rect bounds(0, 0, width(), height());
    const Rect safe = intersection(bounds, Rect(safeAreaInsets_.left(), safeAreaInsets_.top(),
                                                width() - safeAreaInsets_.left() - safeAreaInsets_.right(),
                                                height() - safeAreaInsets_.top() - safeAreaInsets_.bottom()));
    const double zoom = camera().zoom;
    const Rect visible = camera().visibleWorldRect(viewSize());
    // View distances become world distances when divided by the zoom: with the visible world
    // starting at x 100, a left inset of 20 and zoom 2, the shown part starts at 100 + 20 / 2 =
    // 110.
    const Rect shown(visible.minX() + safe.minX() / zoom, visible.minY() + safe.minY() / zoom, safe.width() / zoom,
                     safe.height() / zoom);
    if (shown.contains(rect)) return;
    // If the safe area is 200 or less in either direction, the whole view is used for fitting
    // instead.
    const Rect area = safe.width() > 200 && safe.height() > 200 ? safe : bounds;
    animate(Camera::fitting(rect, area, 60, zoom), true);
}

}  // namespace tesselwick
