/*
 * Turns the ball into the open group by growing a disc into its box, with the cards already laid
 * out in small inside it. Disc and cards share the same curve, with a slight overshoot at 82 % of
 * the way, so they appear to grow as one. The disc takes the place of the usual box and stays as
 * the group's background.
 */
#include <algorithm>

#include "Canvas/Balls/BallTransition.h"
#include "Canvas/Palette.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

namespace {

Size scaled(Size s, double k) { return {s.width * k, s.height * k}; }

}  // namespace

void BallTransition::buildGrow(const BallScene& scene, Timeline& timeline) {
    const Point c = scene.ballRect.center();
    const Rect& openRect = scene.openRect;
    // The shorter side is used, so with a corner radius of d / 2 the disc starts as a true circle.
    const double d = std::min(scene.ballRect.width(), scene.ballRect.height());
    const Point oc = openRect.center();
    Layer::Ref disc = Layer::make();
    {
        QuietTransaction quiet;
        disc->setActions(noActions());
        disc->setBackgroundColor(layerColor(scene.fill));
        disc->setCornerRadius(18);
        disc->setBounds(Rect({0, 0}, openRect.size));
        disc->setPosition(oc);
        timeline.layer->addSublayer(disc);
    }
    record(timeline, *disc,
           *keyframes("bounds.size", {Size{d, d}, scaled(openRect.size, 1.012), openRect.size}, {0, 0.82, 1},
                      {easeOut(), easeInOut()}),
           0, 0.6, "size");
    // 0.492 is 82 % of 0.6, so place and corners are final when the size overshoots.
    record(timeline, *disc, *basic("position", c, oc, easeOut()), 0, 0.492, "move");
    record(timeline, *disc, *basic("cornerRadius", d / 2, 18.0, easeOut()), 0, 0.492, "corner");
    const LayerColor fill = layerColor(scene.fill);
    record(timeline, *disc, *basic("backgroundColor", layerColor(scene.glow).withAlpha(0.32), fill, easeInOut()), 0,
           0.6, "fill");

    // The open layout scaled around the ball's centre, so it starts inside the ball.
    const double k = d / std::max({openRect.width(), openRect.height(), 1.0});
    const std::vector<BallScene::Card> cards = byReach(scene);
    const std::size_t n = cards.size();
    for (std::size_t i = 0; i < n; ++i) {
        const BallScene::Card& card = cards[i];
        // The stagger totals just 0.06, so the last card lands at 0.66.
        const double t = n == 1 ? 0 : static_cast<double>(i) * 0.06 / static_cast<double>(n - 1);
        const Rect& o = card.open;
        const Point v{o.midX() - oc.x, o.midY() - oc.y};
        auto layer = flier(card, timeline);
        record(timeline, *layer,
               *keyframes("position",
                          {Point{c.x + k * v.x, c.y + k * v.y}, Point{o.midX() + 0.012 * v.x, o.midY() + 0.012 * v.y},
                           o.center()},
                          {0, 0.82, 1}, {easeOut(), easeInOut()}),
               t, 0.6, "move");
        record(timeline, *layer,
               *keyframes("bounds.size", {scaled(o.size, k), scaled(o.size, 1.012), o.size}, {0, 0.82, 1},
                          {easeOut(), easeInOut()}),
               t, 0.6, "size");
        record(timeline, *layer, *basic("opacity", 0.0, 1.0, easeInOut()), t, 0.18, "show");
    }
    addGlow(scene, 0.25, timeline);
    addTitle(scene, 0.04, 0.51, timeline);
    // Groups with one card or none also last until 0.66.
    timeline.end = std::max(timeline.end, 0.66);
}

}  // namespace tesselwick
