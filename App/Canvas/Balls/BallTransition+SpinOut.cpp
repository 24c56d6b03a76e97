/*
 * Sends the cards out of the ball in a spiral. Each start and open place becomes an angle and a
 * radius about the ball's centre; the two are eased separately and sampled into a position track,
 * with size and opacity tracks beside it. Title and box come last because they are placed against
 * the timeline's end.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Canvas/Balls/BallTransition.h"

namespace tesselwick {

namespace {

// How far behind its target angle a card without a starting place begins.
constexpr double kLag = 1.105;

// Avoids a near full circle across the seam of atan2: from -3 to 3 the difference 6 becomes about
// -0.28.
double shortTurn(double delta) {
    while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
    return delta;
}

}  // namespace

void BallTransition::buildSpinOut(const BallScene& scene, Timeline& timeline) {
    const std::vector<BallScene::Card> cards = byReach(scene);
    const Point c = scene.ballRect.center();
    const TimingFunctionRef swirl = TimingFunction::bezier(0.3F, 0.1F, 0.25F, 1.0F);
    const std::size_t n = cards.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BallScene::Card& card = cards[i];
        // Spreads the starts over 0.35 s, so 8 cards leave 0.05 s apart; a lone card would divide
        // by zero.
        const double t = n == 1 ? 0 : static_cast<double>(i) * 0.35 / static_cast<double>(n - 1);
        const Rect& o = card.open;
        auto layer = flier(card, timeline);
        const double r1 = std::hypot(o.midX() - c.x, o.midY() - c.y);
        const double theta1 = std::atan2(o.midY() - c.y, o.midX() - c.x);
        double r0 = 0;
        double theta0 = theta1 - kLag;
        if (card.tile) {
            r0 = std::hypot(card.tile->midX() - c.x, card.tile->midY() - c.y);
            // Within a point of the centre a tile has no useful direction, so the lagged angle
            // stays.
            if (r0 >= 1) theta0 = std::atan2(card.tile->midY() - c.y, card.tile->midX() - c.x);
        }
        const double turn = shortTurn(theta1 - theta0);
        std::vector<LayerValue> points;
        points.reserve(17);
        // Both ends are sampled, and the sine term vanishes there, so the path starts and lands
        // exactly.
        for (int k = 0; k <= 16; ++k) {
            const double p = k / 16.0;
            // Swings ahead of the straight turn on the way, clockwise on screen.
            const double angle = theta0 + turn * p * p * (3 - 2 * p) + 0.85 * std::sin(std::numbers::pi * p);
            // The radius runs ahead: at p = 0.5 about 78% of the way out is done.
            const double radius = r0 + (r1 - r0) * (1 - std::pow(1 - p, 2.2));
            points.emplace_back(Point{c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
        }
        auto move = keyframes("position", std::move(points), {}, {});
        move->timingFunction = swirl;
        record(timeline, *layer, *move, t, 0.78, "move");
        const Size start = card.tile ? card.tile->size : Size{8, 8};
        record(timeline, *layer,
               *keyframes("bounds.size", landingSizes(start, Size{o.width() * 0.55, o.height() * 0.55}, o.size),
                          {0, 0.45, 0.86, 1}, {}),
               t, 0.78, "size");
        record(timeline, *layer, *basic("opacity", startOpacity(card), 1.0, easeInOut()), t, 0.273, "show");
    }
    addGlow(scene, 0.4, timeline);
    // The last of several cards ends at 0.35 + 0.78 = 1.13; a lone one would end at 0.78.
    timeline.end = std::max(timeline.end, 1.13);
    addTitle(scene, 0.1, timeline.end - 0.1, timeline);
    addBox(scene, AtEnd{0.2}, timeline);
}

}  // namespace tesselwick
