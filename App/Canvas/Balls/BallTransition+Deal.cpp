/*
 * Deals the cards out of the ball's centre one after another, column by column, while the group's
 * box settles behind them. The deal order decides both when a card starts and which way it tilts.
 */
#include <algorithm>
#include <cmath>

#include "Canvas/Balls/BallTransition.h"

namespace tesselwick {

std::vector<BallScene::Card> BallTransition::dealOrder(const BallScene& scene) {
    // Left edges are rounded to steps of 40 points, so slightly uneven cards still count as one
    // column: 85 and 95 both give 2, while 105 gives 3.
    auto column = [](const BallScene::Card& card) { return std::round(card.open.minX() / 40); };
    std::vector<BallScene::Card> cards = scene.cards;
    std::stable_sort(cards.begin(), cards.end(), [&](const BallScene::Card& a, const BallScene::Card& b) {
        const double ca = column(a), cb = column(b);
        if (ca != cb) return ca < cb;
        return a.open.minY() < b.open.minY();
    });
    return cards;
}

void BallTransition::buildDeal(const BallScene& scene, Timeline& timeline) {
    auto box = addBox(scene, During{0, 0.2}, timeline);
    record(timeline, *box, *basic("transform.scale", 0.97, 1.0, easeOut()), 0, 0.24, "settle");
    addGlow(scene, 0.22, timeline);
    const Point c = scene.ballRect.center();
    const std::vector<BallScene::Card> cards = dealOrder(scene);
    const std::size_t n = cards.size();
    // Ten cards start within 0.14; from forty on the spread stays at 0.55, so big groups take no
    // longer.
    const double spread = std::min(static_cast<double>(n) * 0.014, 0.55);
    for (std::size_t i = 0; i < n; ++i) {
        const BallScene::Card& card = cards[i];
        // A single card is handled apart because n - 1 would be zero.
        const double t = n == 1 ? 0.14 : 0.14 + spread * static_cast<double>(i) / static_cast<double>(n - 1);
        const Rect& o = card.open;
        auto layer = flier(card, timeline);
        // Overshoots its place outwards by 2 % of the way, then lands.
        const Point past{o.midX() + 0.02 * (o.midX() - c.x), o.midY() + 0.02 * (o.midY() - c.y)};
        record(timeline, *layer, *keyframes("position", {c, past, o.center()}, {0, 0.82, 1}, {easeOut(), easeInOut()}),
               t, 0.36, "move");
        // 0.2952 is 82 % of 0.36: the card reaches full size just as it overshoots.
        record(timeline, *layer, *basic("bounds.size", Size{o.width() * 0.4, o.height() * 0.4}, o.size, easeOut()), t,
               0.2952, "size");
        record(timeline, *layer, *basic("transform.rotation.z", i % 2 == 0 ? -0.16 : 0.16, 0.0, easeOut()), t, 0.36,
               "tilt");
        record(timeline, *layer, *basic("opacity", 0.0, 1.0, easeInOut()), t, 0.08, "show");
    }
    addTitle(scene, 0, 0.3, timeline);
}

}  // namespace tesselwick
