/*
 * Turns the cards off a globe the size of the ball and flattens them into their open places. A
 * tile's offset from the ball's centre gives its tilt on the globe and the direction in which it
 * is first pushed outwards; position, size, transform and opacity tracks then share one start time
 * per card. Title and box follow the cards because they depend on the timeline's end.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Canvas/Balls/BallTransition.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

void BallTransition::buildUnwrap(const BallScene& scene, Timeline& timeline) {
    const Point c = scene.ballRect.center();
    // At least 1, since the tile offsets are divided by it.
    const double rho = std::max(0.42 * scene.ballRect.width(), 1.0);
    const std::vector<BallScene::Card> cards = byReach(scene);
    const std::size_t n = cards.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BallScene::Card& card = cards[i];
        const double t = n == 1 ? 0 : static_cast<double>(i) * 0.25 / static_cast<double>(n - 1);
        const Rect& o = card.open;
        auto layer = flier(card, timeline);
        {
            QuietTransaction quiet;
            layer->setDoubleSided(false);
        }
        Transform3D flat;
        // Perspective scaled to the card's longer side; the 1 keeps an empty frame from dividing
        // by zero.
        flat.setM34(-1 / (2.4 * std::max({o.width(), o.height(), 1.0})));
        Rect s(c.x - 4, c.y - 4, 8, 8);
        // Without a tile the card starts at about 88 degrees, almost edge-on.
        Transform3D start = flat.rotated(0.49 * std::numbers::pi, 0, 1, 0);
        Point v{o.midX() - c.x, o.midY() - c.y};
        if (card.tile) {
            s = *card.tile;
            // Where the tile sits on the globe; the far side faces away.
            double yaw = std::asin(std::clamp((s.midX() - c.x) / rho, -1.0, 1.0));
            // asin only yields the front half, so a yaw of 0.5 becomes about 2.64 for a far tile.
            if (card.depth < 0.5) yaw = std::numbers::pi - yaw;
            const double pitch = std::asin(std::clamp((s.midY() - c.y) / rho, -1.0, 1.0));
            start = flat.rotated(yaw, 0, 1, 0).rotated(-pitch, 1, 0, 0);
            v = {s.midX() - c.x, s.midY() - c.y};
        }
        const double length = std::max(std::hypot(v.x, v.y), 1.0);
        // With a ball 100 wide, rho is 42 and this point lies 65.1 from the centre; a zero offset
        // leaves it at the centre.
        const Point middle{c.x + v.x / length * rho * 1.55, c.y + v.y / length * rho * 1.55};
        record(timeline, *layer,
               *keyframes("position", {s.center(), middle, o.center()}, {0, 0.36, 1}, {easeOut(), easeInOut()}), t,
               0.86, "move");
        record(timeline, *layer,
               *keyframes("bounds.size", landingSizes(s.size, Size{o.width() * 0.5, o.height() * 0.5}, o.size),
                          {0, 0.36, 0.88, 1}, {}),
               t, 0.86, "size");
        // The repeated start holds the tilt for the first 0.3 of the flight, about 0.26 s.
        record(timeline, *layer, *keyframes("transform", {start, start, flat}, {0, 0.3, 0.9}, {linear(), easeInOut()}),
               t, 0.86, "turn");
        record(timeline, *layer, *basic("opacity", startOpacity(card), 1.0, easeInOut()), t, 0.344, "show");
    }
    addGlow(scene, 0.35, timeline);
    timeline.end = std::max(timeline.end, 1.11);
    addTitle(scene, 0.12, timeline.end - 0.1, timeline);
    addBox(scene, AtEnd{0.2}, timeline);
}

}  // namespace tesselwick
