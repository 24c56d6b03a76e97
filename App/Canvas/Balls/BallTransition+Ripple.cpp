/*
 * Lets the cards pop up in place, each later the farther it lies from the ball, so that a wave
 * seems to run outwards through the opening box.
 */
#include <algorithm>
#include <cmath>

#include "Canvas/Balls/BallTransition.h"

namespace tesselwick {

void BallTransition::buildRipple(const BallScene& scene, Timeline& timeline) {
    auto box = addBox(scene, During{0, 0.24}, timeline);
    record(timeline, *box, *basic("transform.scale", 0.94, 1.0, easeOut()), 0, 0.28, "settle");
    addGlow(scene, 0.22, timeline);
    const Point c = scene.ballRect.center();
    auto reach = [&c](const BallScene::Card& card) { return std::hypot(card.open.midX() - c.x, card.open.midY() - c.y); };
    double farthest = 1;
    if (!scene.cards.empty()) {
        farthest = 0;
        for (const BallScene::Card& card : scene.cards) farthest = std::max(farthest, reach(card));
        // Cards centred on the ball would otherwise lead to a division by zero.
        farthest = std::max(farthest, 1.0);
    }
    // Cards stay in place; the wave spreads out from the ball.
    for (const BallScene::Card& card : scene.cards) {
        // With the farthest card at 400, one at 200 starts at 0.305 and the farthest at 0.53.
        const double t = 0.08 + 0.45 * (reach(card) / farthest);
        auto layer = flier(card, timeline);
        record(timeline, *layer,
               *keyframes("transform.scale", {0.6, 1.04, 1.0}, {0, 0.72, 1}, {easeOut(), easeInOut()}), t, 0.36, "pop");
        record(timeline, *layer, *basic("opacity", 0.0, 1.0, easeInOut()), t, 0.18, "show");
    }
    addTitle(scene, 0, 0.32, timeline);
}

}  // namespace tesselwick
