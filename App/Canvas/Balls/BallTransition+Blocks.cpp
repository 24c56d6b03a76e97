/*
 * Supplies the pieces that the transition styles are put together from: the group's box, the
 * fading glow, the flying cards and the title with its chevron. Each piece is a layer whose own
 * properties already hold the open group's state, while the animations added through record bring
 * it there from the ball. The timeline collects these layers and the latest end time, which pieces
 * that arrive at the end depend on. The plain fade is built here too.
 */
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "Canvas/Balls/BallTransition.h"
#include "Canvas/ItemLayer.h"
#include "Canvas/Palette.h"
#include "Canvas/QuietTransaction.h"
#include "Foundation/Numeric.h"
#include "Layers/GradientLayer.h"
#include "Layers/ShapeLayer.h"
#include "Layers/TextLayer.h"

namespace tesselwick {

namespace {

// Every track starts a hair after its nominal start.
constexpr double kLead = 0.0001;

// Both chevrons are three-point paths in the same 10 by 10 box, one pointing right and one down
// the y axis, so the path animation can blend them point by point.
LayerPath ballChevron() { return LayerPath::triangle({0, 0}, {10, 5}, {0, 10}); }
LayerPath openChevron() { return LayerPath::triangle({0, 0}, {10, 0}, {5, 10}); }

}  // namespace

// Gives the animation its place in time and adds it to the layer. Filling both ways matters for
// staggered starts: a card whose track begins at 0.3 shows its first value until then, and the
// last value holds until the layers go. The recorded end leaves the tiny lead out.
void BallTransition::record(Timeline& timeline, Layer& layer, LayerAnimation& animation, double t0, double d,
                            const std::string& key) {
    animation.beginTime = t0 + kLead;
    animation.duration = d;
    animation.fillMode = LayerAnimation::FillMode::both;
    animation.isRemovedOnCompletion = false;
    layer.addAnimation(animation, key);
    timeline.end = std::max(timeline.end, t0 + d);
}

std::shared_ptr<BasicAnimation> BallTransition::basic(std::string keyPath, LayerValue from, LayerValue to,
                                                      TimingFunctionRef timing) {
    auto animation = BasicAnimation::make(std::move(keyPath));
    animation->fromValue = std::move(from);
    animation->toValue = std::move(to);
    animation->timingFunction = std::move(timing);
    return animation;
}

// Each timing shapes the stretch between two neighbouring values, so there is one timing fewer
// than there are values and key times.
std::shared_ptr<KeyframeAnimation> BallTransition::keyframes(std::string keyPath, std::vector<LayerValue> values,
                                                             std::vector<double> keyTimes,
                                                             std::vector<TimingFunctionRef> timings) {
    auto animation = KeyframeAnimation::make(std::move(keyPath));
    animation->values = std::move(values);
    animation->keyTimes = std::move(keyTimes);
    animation->timingFunctions = std::move(timings);
    return animation;
}

// Uses the same fade as BallLayer::render, so a flier starts as opaque as the tile it replaces:
// depth 0.5 gives 0.725. A card that had no tile starts invisible.
double BallTransition::startOpacity(const BallScene::Card& card) {
    return card.tile ? static_cast<double>(static_cast<float>(0.45 + 0.55 * card.depth)) : 0.0;
}

Layer::Ref BallTransition::addBox(const BallScene& scene, Arrival arrival, Timeline& timeline) {
    QuietTransaction quiet;
    auto box = Layer::make();
    box->setActions(noActions());
    box->setBackgroundColor(layerColor(scene.fill));
    box->setCornerRadius(18);
    box->setBounds(Rect(0, 0, scene.openRect.width(), scene.openRect.height()));
    box->setPosition(scene.openRect.center());
    timeline.layer->addSublayer(box);
    double t0 = 0, d = 0;
    if (const auto* atEnd = std::get_if<AtEnd>(&arrival)) {
        // Counts back from the latest end recorded so far, so the other tracks must be recorded
        // first. With an end of 0.92 and a duration of 0.2, the box fades in from 0.72. A timeline
        // shorter than the fade starts it at 0.
        t0 = std::max(timeline.end - atEnd->d, 0.0);
        d = atEnd->d;
    } else {
        const auto& during = std::get<During>(arrival);
        t0 = during.s;
        d = during.d;
    }
    record(timeline, *box, *basic("opacity", 0.0, 1.0, easeInOut()), t0, d, "box");
    return box;
}

void BallTransition::addGlow(const BallScene& scene, double until, Timeline& timeline) {
    QuietTransaction quiet;
    auto glow = GradientLayer::make();
    glow->setActions(noActions());
    glow->setType(GradientLayer::Type::radial);
    glow->setStartPoint({0.5, 0.5});
    glow->setEndPoint({1, 1});
    const LayerColor colour = layerColor(scene.glow);
    glow->setColors({colour.withAlpha(0.42), colour.withAlpha(0)});
    // The glow stands out by 12 % of the ball's width on each side: a ball 100 wide gets a glow
    // 124 wide.
    const double grow = 0.12 * scene.ballRect.width();
    glow->setFrame(scene.ballRect.insetBy(-grow, -grow));
    // Index 0 puts the glow beneath the layers already added, so it may be called after them.
    timeline.layer->insertSublayer(glow, 0);
    record(timeline, *glow, *basic("opacity", 1.0, 0.0, easeInOut()), 0, until, "glow");
}

Layer::Ref BallTransition::flier(const BallScene::Card& card, Timeline& timeline) {
    QuietTransaction quiet;
    auto layer = Layer::make();
    layer->setActions(noActions());
    layer->setContents(card.image);
    layer->setContentsGravity(ContentsGravity::resizeAspectFill);
    layer->setMasksToBounds(true);
    layer->setCornerRadius(6);
    layer->setBorderWidth(2);
    layer->setBorderColor(LayerColor::rgb(1, 1, 1, 0.9));
    layer->setShouldRasterize(true);  // drawn from one image per size while it flies, not clipped and resampled each frame
    // The size and place are those of the landed card; the caller's tracks only describe the way
    // there.
    layer->setBounds(Rect(0, 0, card.open.width(), card.open.height()));
    layer->setPosition(card.open.center());
    timeline.layer->addSublayer(layer);
    return layer;
}

// Passes 3.5 % beyond the final size before settling: a width of 200 goes to 207 and back. The
// four sizes need four key times.
std::vector<LayerValue> BallTransition::landingSizes(Size from, Size through, Size to) {
    return {from, through, Size{to.width * 1.035, to.height * 1.035}, to};
}

// Rounds up and adds 4 points of width so the text is not cut: a width of 80.2 at font size 15
// gives 85 by 20.
Size BallTransition::titleSize(double textWidth, double fontSize) {
    return Size{static_cast<double>(clampToInt(std::ceil(textWidth) + 4)),
                static_cast<double>(clampToInt(std::ceil(1.3 * fontSize)))};
}

// Here from and to are times, not places, and the move lasts at least 0.05.
void BallTransition::addTitle(const BallScene& scene, double from, double to, Timeline& timeline) {
    QuietTransaction quiet;
    const BallScene::Title& ball = scene.ballTitle;
    const BallScene::Title& open = scene.openTitle;
    const double d = std::max(to - from, 0.05);
    // The text is set at the larger of the two sizes and only ever scaled down, which keeps it
    // sharp. From 12 to 18, it is set at 18 and scaled from 0.67 to 1. The floor of 1 keeps the
    // divisions below from dividing by zero.
    const double s = std::max({ball.fontSize, open.fontSize, 1.0});
    const QFont font = ItemLayer::systemFont(s, QFont::DemiBold);
    const double w = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(ball.text));

    auto text = TextLayer::make();
    text->setActions(noActions());
    text->setString(ball.text);
    text->setFontFamily(font.family().toStdString());
    text->setFontWeight(600);
    text->setFontSize(s);
    text->setForegroundColor(layerColor(scene.textColor));
    const double scale = scene.pixelsPerPoint;
    // A clamp would let NaN through, hence the separate test for finite values.
    text->setContentsScale(std::isfinite(scale) ? std::clamp(scale, 1.0, 12.0) : 1.0);
    // Anchored at its top-left corner, the text keeps its origin there while its scale changes.
    text->setAnchorPoint({0, 0});
    text->setBounds(Rect({0, 0}, titleSize(w, s)));
    text->setPosition(open.origin);
    timeline.layer->addSublayer(text);
    record(timeline, *text, *basic("position", ball.origin, open.origin, easeInOut()), from, d, "move");
    record(timeline, *text, *basic("transform.scale", ball.fontSize / s, open.fontSize / s, easeInOut()), from, d,
           "size");

    auto chevron = ShapeLayer::make();
    chevron->setActions(noActions());
    chevron->setPath(openChevron());
    chevron->setFillColor(layerColor(scene.chevronColor));
    chevron->setBounds(Rect(0, 0, 10, 10));
    chevron->setPosition(open.chevron.center());
    timeline.layer->addSublayer(chevron);
    record(timeline, *chevron, *basic("position", ball.chevron.center(), open.chevron.center(), easeInOut()), from, d,
           "move");
    // The path is 10 wide, so a tenth of the wanted width is the scale: a chevron 8 wide gives
    // 0.8.
    record(timeline, *chevron,
           *basic("transform.scale", ball.chevron.width() / 10, open.chevron.width() / 10, easeInOut()), from, d,
           "size");
    record(timeline, *chevron, *basic("path", ballChevron(), openChevron(), easeInOut()), from, d, "turn");
}

// The cards appear where they lie in the open group, with no movement and no title; everything is
// over after 0.2.
void BallTransition::buildFade(const BallScene& scene, Timeline& timeline) {
    addBox(scene, During{0, 0.2}, timeline);
    addGlow(scene, 0.2, timeline);
    for (const BallScene::Card& card : scene.cards) {
        auto layer = flier(card, timeline);
        record(timeline, *layer, *basic("opacity", 0.0, 1.0, easeInOut()), 0, 0.2, "show");
    }
}

}  // namespace tesselwick
