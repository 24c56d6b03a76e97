/*
 * Drives a recorded transition through the timing of one clock layer. Scrubbing stores a progress
 * and freezes the clock there; playing runs the clock forwards or backwards from that progress and
 * schedules a rest, which freezes it at the end reached and reports once. Both first cancel the
 * waiting rest, so that an old timer cannot stop a newer movement. Choosing the style and ordering
 * its cards are separate static steps that touch no instance.
 */
#include "Canvas/Balls/BallTransition.h"

#include <algorithm>
#include <cmath>

#include "Canvas/Balls/BallLayer.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/LayerClock.h"

namespace tesselwick {

BallTransition::BallTransition(MainLoop& loop, UUID regionID) : regionID(regionID), loop_(&loop) {}

const LayerActionsRef& BallTransition::noActions() { return BallLayer::noActions(); }

const TimingFunctionRef& BallTransition::easeOut() {
    static const TimingFunctionRef curve = TimingFunction::bezier(0.2F, 0.8F, 0.2F, 1.0F);
    return curve;
}

const TimingFunctionRef& BallTransition::easeInOut() {
    static const TimingFunctionRef curve = TimingFunction::named(TimingFunction::Name::easeInEaseOut);
    return curve;
}

const TimingFunctionRef& BallTransition::linear() {
    static const TimingFunctionRef curve = TimingFunction::named(TimingFunction::Name::linear);
    return curve;
}

std::vector<BallScene::Card> BallTransition::byReach(const BallScene& scene) {
    const Point c = scene.ballRect.center();
    auto reach = [&c](const BallScene::Card& card) { return std::hypot(card.open.midX() - c.x, card.open.midY() - c.y); };
    std::vector<BallScene::Card> cards = scene.cards;
    // Cards equally far away keep the scene's order, so their staggered starts do not depend on
    // the sort.
    std::stable_sort(cards.begin(), cards.end(),
                     [&](const BallScene::Card& a, const BallScene::Card& b) { return reach(a) < reach(b); });
    return cards;
}

BallTransition::Builder BallTransition::builder(GroupAnimation style, bool reduceMotion) {
    if (reduceMotion) return &buildFade;
    switch (style) {
        case GroupAnimation::fanOut: return &buildFanOut;
        case GroupAnimation::spinOut: return &buildSpinOut;
        case GroupAnimation::grow: return &buildGrow;
        case GroupAnimation::unwrap: return &buildUnwrap;
        case GroupAnimation::deal: return &buildDeal;
        case GroupAnimation::ripple: return &buildRipple;
    }
    // Reached only by a value outside the listed styles.
    return &buildFanOut;
}

void BallTransition::cancelPending() {
    if (pending) loop_->cancel(*pending);
}

void BallTransition::freeze() {
    QuietTransaction quiet;
    clock->setSpeed(0);
    // At speed 0 the layer's time is just this offset: progress 0.25 of 1.2 s shows the picture at
    // 0.3 s.
    clock->setTimeOffset(progress * duration);
    clock->setBeginTime(0);
}

void BallTransition::scrub(double x) {
    cancelPending();
    // Written so that NaN fails the comparison and becomes 0.
    progress = x > 0 ? std::min(x, 1.0) : 0.0;
    freeze();
}

void BallTransition::play(bool open) {
    cancelPending();
    // The stored progress does not advance while the clock runs; it changes at the next scrub or
    // rest. At 0.25 of 1.2 s, opening takes 0.9 s and closing 0.3 s.
    const double elapsed = progress * duration;
    const double remaining = duration - elapsed;
    {
        QuietTransaction quiet;
        // Layer time is the engine's media time (the main loop's, once installed).
        clock->setBeginTime(host->convertTime(LayerClock::shared().now(), nullptr));
        clock->setTimeOffset(elapsed);
        clock->setSpeed(open ? 1 : -1);
    }
    // The timer must not keep the transition alive. Unless a shared_ptr owns the object, this is
    // empty and the rest never runs.
    std::weak_ptr<BallTransition> weak = weak_from_this();
    pending = loop_->schedule(open ? remaining : elapsed, [weak, open] {
        if (auto transition = weak.lock()) transition->rest(open);
    });
}

void BallTransition::rest(bool open) {
    pending.reset();
    progress = open ? 1 : 0;
    freeze();
    if (!onRest) return;
    // Cleared before the call, so the callback runs once and may set a new onRest or start another
    // movement.
    auto callback = std::move(onRest);
    onRest = nullptr;
    callback(open);
}

void BallTransition::remove() {
    cancelPending();
    {
        LayerTransaction::begin();
        auto fade = basic("opacity", 1.0, 0.0, nullptr);
        fade->duration = kFadeOut;
        host->addAnimation(*fade, "fade");
        LayerTransaction::setDisableActions(true);
        // The lasting value is already 0, so the host stays invisible between the fade's end at
        // 0.14 s and its removal at 0.16 s.
        host->setOpacity(0);
        LayerTransaction::commit();
    }
    // The host leaves after its fade, whatever becomes of the transition.
    loop_->schedule(kRemovalDelay, [host = host] { host->removeFromSuperlayer(); });
}

}  // namespace tesselwick
