/*
 * Checks what a layer shows while explicit tracks run on it: keyframes, timing curves, fill modes,
 * layer clocks and the blending of several kinds of value. Tests attach a track with add(), move
 * the fixture's loop or a layer's own clock, and compare the presented value with one worked out
 * separately. A track leaves the model value alone, so the layer shows that value again once the
 * track is removed or replaced. Lists of sample times must ascend, because the loop is advanced by
 * the difference from its current time.
 */
#include <cmath>
#include <numbers>

#include "LayerTestSupport.h"
#include "Layers/BasicAnimation.h"
#include "Layers/KeyframeAnimation.h"
#include "Layers/ShapeLayer.h"

namespace tesselwick::testing {
namespace {

class AnimationTests : public LayerTest {
protected:
    // Adds a track that starts now, without implicit animations around it.
    void add(Layer& layer, const LayerAnimation& animation, const std::string& key) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        layer.addAnimation(animation, key);
        LayerTransaction::commit();
    }
};

TEST_F(AnimationTests, KeyframesHoldTheLastValueFromTheLastKeyTime) {
    auto layer = Layer::make();
    KeyframeAnimation turn("opacity");
    // Stays at 0 until 0.3 and then rises to 1 at 0.9. At 0.6 the rise is (0.6 - 0.3) / 0.6 = half
    // done, which gives 0.5, and from 0.9 to the end the last value holds.
    turn.values = {0.0, 0.0, 1.0};
    turn.keyTimes = {0, 0.3, 0.9};
    turn.duration = 1;
    add(*layer, turn, "turn");
    struct Case {
        double at;
        double expected;
    };
    for (Case c : {Case{0.1, 0}, Case{0.3, 0}, Case{0.6, 0.5}, Case{0.9, 1}, Case{0.95, 1}}) {
        loop.advance(c.at - loop.now());
        EXPECT_NEAR(shownNumber(*layer, "opacity"), c.expected, 1e-9) << c.at;
    }
}

TEST_F(AnimationTests, SegmentCurvesEaseEachSegmentAloneAndAWholeCurveEasesTheFlight) {
    auto curveA = TimingFunction::bezier(0.45f, 0, 0.7f, 0.45f);
    auto curveB = TimingFunction::bezier(0.2f, 0.75f, 0.25f, 1);
    auto perSegment = Layer::make();
    KeyframeAnimation move("position");
    move.values = {Point{0, 0}, Point{42, 0}, Point{100, 0}};
    move.keyTimes = {0, 0.42, 1};
    // One curve for each of the two segments, fed with the progress inside that segment. At 0.21
    // the first segment is half over, so x is 42 * curveA(0.5).
    move.timingFunctions = {curveA, curveB};
    move.duration = 1;
    add(*perSegment, move, "move");

    auto whole = Layer::make();
    KeyframeAnimation flight("position");
    // 17 evenly spaced points on a line. No key times are given, so each step takes 1/16 of the
    // duration and the points add no easing; what is left is the one curve over the whole flight.
    for (int i = 0; i <= 16; ++i) flight.values.push_back(Point{i * 100.0 / 16, 0});
    auto curve = TimingFunction::bezier(0.3f, 0.1f, 0.25f, 1);
    flight.timingFunction = curve;
    flight.duration = 1;
    add(*whole, flight, "move");

    for (double at : {0.1, 0.21, 0.42, 0.6, 0.9}) {
        loop.advance(at - loop.now());
        // 0.42 itself goes to the second segment, where curveB is still at 0, so x is 42, the
        // value the first segment ends on.
        double segmentX = at < 0.42 ? 42 * curveA->evaluate(at / 0.42)
                                    : 42 + 58 * curveB->evaluate((at - 0.42) / 0.58);
        EXPECT_NEAR(shownPoint(*perSegment, "position").x, segmentX, 1e-6) << at;
        EXPECT_NEAR(shownPoint(*whole, "position").x, 100 * curve->evaluate(at), 1e-6) << at;
    }
}

TEST_F(AnimationTests, TransformKeyframesTurnAboutYAndKeepThePerspective) {
    auto card = Layer::make();
    Transform3D flat;
    flat.setM34(-1 / (2.4 * 200));
    Transform3D start = flat.rotated(0.49 * std::numbers::pi, 0, 1, 0);
    KeyframeAnimation turn("transform");
    // The repeated start value holds the card still until 0.3.
    turn.values = {start, start, flat};
    turn.keyTimes = {0, 0.3, 0.9};
    turn.duration = 1;
    add(*card, turn, "turn");
    for (double at : {0.1, 0.45, 0.6, 0.75, 0.95}) {
        loop.advance(at - loop.now());
        // Progress of the turn: 0 up to 0.3, 0.5 at 0.6 and 1 from 0.9. The angle has to shrink in
        // proportion, so 0.6 shows 0.245 pi. Blending the matrix entries one by one would distort
        // the card instead of turning it.
        double f = std::clamp((at - 0.3) / 0.6, 0.0, 1.0);
        Transform3D expected = flat.rotated(0.49 * std::numbers::pi * (1 - f), 0, 1, 0);
        auto shown = std::get<Transform3D>(*card->presentationValue("transform"));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(shown.m[i][j], expected.m[i][j], 1e-9) << at << " " << i << j;
        // The rotation spreads the perspective over several matrix entries, so it is read from the
        // decomposed transform rather than from m34 directly.
        auto parts = DecomposedTransform::of(shown);
        ASSERT_TRUE(parts);
        EXPECT_NEAR(parts->perspective[2], flat.m34(), 1e-12);
    }
}

TEST_F(AnimationTests, FromValueAloneRunsLinearlyToTheModelValue) {
    auto host = Layer::make();
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    host->setOpacity(0.8);
    LayerTransaction::commit();
    auto fade = BasicAnimation::make("opacity");
    // With no end value the track heads for the model's 0.8. At 0.07, half of its duration, it
    // shows 0.4.
    fade->fromValue = 0.0;
    fade->duration = 0.14;
    add(*host, *fade, "fade");
    for (double at : {0.035, 0.07, 0.105}) {
        loop.advance(at - loop.now());
        EXPECT_NEAR(shownNumber(*host, "opacity"), 0.8 * at / 0.14, 1e-9);
    }
    EXPECT_DOUBLE_EQ(host->opacity(), 0.8);  // animations never change the model
    // Moves to 0.205, past the end at 0.14, where the track must be gone.
    loop.advance(0.1);
    EXPECT_EQ(host->animation("fade"), nullptr);
    EXPECT_DOUBLE_EQ(shownNumber(*host, "opacity"), 0.8);
}

TEST_F(AnimationTests, FadeTracksFollowTheTransitionClockBothWays) {
    auto host = Layer::make();
    auto transitionClock = Layer::make();
    host->addSublayer(transitionClock);
    // At speed 0 the clock stands still and its time is just its time offset, so setting the
    // offset scrubs the tracks of all the cards below it.
    transitionClock->setSpeed(0);
    std::vector<std::shared_ptr<Layer>> cards;
    for (int i = 0; i < 3; ++i) {
        auto flier = Layer::make();
        transitionClock->addSublayer(flier);
        BasicAnimation show("opacity");
        show.fromValue = 0.0;
        show.toValue = 1.0;
        show.timingFunction = TimingFunction::named(TimingFunction::Name::easeInEaseOut);
        // The fade covers 0.0001 to 0.2001 of the clock's time. Because it fills both ways and is
        // not removed at its end, the cards show 0 before it and 1 after it, and it can be played
        // again backwards.
        show.beginTime = 0.0001;
        show.duration = 0.2;
        show.fillMode = LayerAnimation::FillMode::both;
        show.isRemovedOnCompletion = false;
        add(*flier, show, "show");
        cards.push_back(flier);
    }
    auto shownAll = [&](double expected) {
        for (auto& card : cards) EXPECT_NEAR(shownNumber(*card, "opacity"), expected, 1e-9);
    };
    transitionClock->setTimeOffset(0);
    shownAll(0);
    transitionClock->setTimeOffset(0.5);
    shownAll(1);

    // Played backwards from its end: fades out over 0.2 s.
    loop.advance(1);
    // From here the clock's time is 0.2001 minus the time since this moment. After 0.1 seconds it
    // is 0.1001, the middle of the fade, where the symmetric curve gives 0.5. Without the begin
    // time, the second that has already passed would be subtracted as well.
    transitionClock->setBeginTime(host->convertTime(loop.now(), nullptr));
    transitionClock->setSpeed(-1);
    transitionClock->setTimeOffset(0.2001);
    shownAll(1);
    loop.advance(0.1);
    shownAll(0.5);
    loop.advance(0.1);
    shownAll(0);
    // The clock runs on below zero, where the backward fill keeps the cards at 0.
    loop.advance(5);
    shownAll(0);
}

TEST_F(AnimationTests, ValuesInterpolateByKind) {
    auto shape = ShapeLayer::make();
    LayerPath from = LayerPath::rect({0, 0, 10, 10});
    LayerPath to = LayerPath::rect({10, 20, 30, 10});
    struct Case {
        std::string key;
        LayerValue from, to, middle;
    };
    // The middles are plain averages. Colours are blended without multiplying by alpha: red 0 at
    // alpha 0 and red 1 at alpha 1 give 0.5, where premultiplied blending would give 1.
    std::vector<Case> cases{
        {"bounds.size", Size{10, 20}, Size{30, 40}, Size{20, 30}},
        {"strokeColor", LayerColor::rgb(0, 0.2, 1, 0), LayerColor::rgb(1, 0.4, 0, 1), LayerColor::rgb(0.5, 0.3, 0.5, 0.5)},
        {"lineWidth", 1.0, 3.0, 2.0},
        {"path", from, to, LayerPath::rect({5, 10, 20, 10})},
        {"transform.scale", 1.0, 3.0, 2.0},
        {"transform.rotation.z", 0.0, 1.0, 0.5},
    };
    for (const auto& c : cases) {
        auto animation = BasicAnimation::make(c.key);
        animation->fromValue = c.from;
        animation->toValue = c.to;
        animation->duration = 1;
        // All the tracks run together on one layer under separate keys, so the scale and the
        // rotation must not overwrite each other.
        add(*shape, *animation, c.key);
    }
    loop.advance(0.5);
    for (const auto& c : cases) {
        auto shown = shape->presentationValue(c.key);
        ASSERT_TRUE(shown) << c.key;
        // Numbers and colours are compared with a tolerance; the size and the path go through
        // plain equality.
        if (std::holds_alternative<double>(c.middle))
            EXPECT_NEAR(std::get<double>(*shown), std::get<double>(c.middle), 1e-9) << c.key;
        else if (c.key == "strokeColor") {
            auto color = std::get<LayerColor>(*shown), expected = std::get<LayerColor>(c.middle);
            EXPECT_NEAR(color.red, expected.red, 1e-9);
            EXPECT_NEAR(color.green, expected.green, 1e-9);
            EXPECT_NEAR(color.alpha, expected.alpha, 1e-9);
        } else
            EXPECT_EQ(*shown, c.middle) << c.key;
    }
}

TEST_F(AnimationTests, SingularTransformsTakeTheNearerKeyInsteadOfNaN) {
    // A scale of 0 makes the matrix singular, so it cannot be split into rotation and scale to
    // blend. The start is then kept at 0.3 and the end taken at 0.7.
    Transform3D collapsed = Transform3D::scale(0, 1);
    Transform3D turned = Transform3D::rotation(1, 0, 0, 1);
    EXPECT_EQ(interpolateTransform(collapsed, turned, 0.3), collapsed);
    EXPECT_EQ(interpolateTransform(collapsed, turned, 0.7), turned);
    Transform3D broken = Transform3D::translation(std::nan(""), 0);
    // Just the side near the valid matrix is checked, since NaN does not compare equal to itself.
    EXPECT_EQ(interpolateTransform(turned, broken, 0.2), turned);
}

TEST_F(AnimationTests, ANewAnimationReplacesItsKey) {
    auto layer = Layer::make();
    auto first = BasicAnimation::make("opacity");
    first->fromValue = 0.0;
    first->toValue = 0.5;
    first->duration = 1;
    add(*layer, *first, "fade");
    auto second = BasicAnimation::make("zPosition");
    second->fromValue = 10.0;
    second->toValue = 20.0;
    second->duration = 1;
    // The key names a slot, not a property, so this track pushes out the first one although it
    // drives another value. If the first were still running, opacity would show 0.25 half way
    // through instead of the model's 1.
    add(*layer, *second, "fade");
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"fade"});
    loop.advance(0.5);
    EXPECT_DOUBLE_EQ(shownNumber(*layer, "opacity"), 1);
    EXPECT_DOUBLE_EQ(shownNumber(*layer, "zPosition"), 15);
}

}  // namespace
}  // namespace tesselwick::testing
