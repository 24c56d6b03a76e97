/*
 * Sends each card from its tile on the ball to its place in the open group, bending through a
 * point level with the ball. The box comes last because its start is counted back from the
 * finished timeline.
 */
#include <algorithm>

#include "Canvas/Balls/BallTransition.h"

namespace tesselwick {

void BallTransition::buildFanOut(const BallScene& scene, Timeline& timeline) {
    const std::vector<BallScene::Card> cards = byReach(scene);
    const Point c = scene.ballRect.center();
    // Speeds up, then slows down.
    const TimingFunctionRef a = TimingFunction::bezier(0.45F, 0.0F, 0.7F, 0.45F);
    const TimingFunctionRef b = TimingFunction::bezier(0.2F, 0.75F, 0.25F, 1.0F);
    const std::size_t n = cards.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BallScene::Card& card = cards[i];
        // The last card starts at 0.3 and lands at 0.92, however many there are.
        const double t = n == 1 ? 0 : static_cast<double>(i) * 0.3 / static_cast<double>(n - 1);
        // Cards without a tile start as a small square at the ball's centre.
        const Rect s = card.tile.value_or(Rect(c.x - 4, c.y - 4, 8, 8));
        const Rect& o = card.open;
        auto layer = flier(card, timeline);
        // Sideways through a flat band level with the ball, then into place.
        const Point m{s.midX() + 0.4 * (o.midX() - s.midX()), c.y + 0.18 * (o.midY() - c.y)};
        // This is 64 % of the average: widths of 20 and 200 give 70.4.
        const Size middle{(s.width() + o.width()) * 0.32, (s.height() + o.height()) * 0.32};
        record(timeline, *layer, *keyframes("position", {s.center(), m, o.center()}, {0, 0.42, 1}, {a, b}), t, 0.62,
               "move");
        record(timeline, *layer,
               *keyframes("bounds.size", landingSizes(s.size, middle, o.size), {0, 0.42, 0.86, 1}, {a, b, easeInOut()}),
               t, 0.62, "size");
        record(timeline, *layer, *basic("opacity", startOpacity(card), 1.0, easeInOut()), t, 0.248, "show");
    }
    addGlow(scene, 0.3, timeline);
    // Keeps the full length even for one card, which would land at 0.62.
    timeline.end = std::max(timeline.end, 0.92);
    addTitle(scene, 0.08, timeline.end - 0.08, timeline);
    addBox(scene, AtEnd{0.2}, timeline);
}

}  // namespace tesselwick
