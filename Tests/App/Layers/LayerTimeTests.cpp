/*
 * Checks how a layer's begin time, speed and offset turn media time into its own local time, and
 * how animations and easing curves read that time. The layer tests take media time from the
 * fixture's virtual loop, so a shown value moves only when a test sets a timing property or
 * advances the loop. The curve test at the end works on plain numbers and needs no clock.
 */
#include "LayerTestSupport.h"
#include "Layers/BasicAnimation.h"
#include "Layers/TimingFunction.h"

namespace tesselwick::testing {
namespace {

class LayerTimeTests : public LayerTest {};

TEST_F(LayerTimeTests, FrozenClockShowsItsOffsetAtAnyMediaTime) {
    auto host = Layer::make();
    auto frozen = Layer::make();
    host->addSublayer(frozen);
    frozen->setSpeed(0);
    frozen->setBeginTime(0);
    frozen->setTimeOffset(0.23);
    // Local time is (media − begin) × speed + offset. With speed 0 the media term vanishes, so
    // even 1e6 leaves exactly 0.23.
    for (double media : {0.0, 0.5, 7.25, 1e6}) EXPECT_DOUBLE_EQ(frozen->localTime(media), 0.23) << media;
    loop.advance(3);
    EXPECT_DOUBLE_EQ(frozen->convertTime(loop.now(), nullptr), 0.23);
}

TEST_F(LayerTimeTests, ClockPlayedBackwardsReachesZeroAfterItsOffset) {
    auto host = Layer::make();
    auto transitionClock = Layer::make();
    host->addSublayer(transitionClock);
    loop.advance(10);
    // Progress 0.25 of 0.92 s played towards the ball.
    transitionClock->setBeginTime(host->convertTime(loop.now(), nullptr));
    transitionClock->setSpeed(-1);
    transitionClock->setTimeOffset(0.23);
    // At the begin time the offset alone shows; 0.1 s later it is (10.1 − 10) × −1 + 0.23 = 0.13.
    EXPECT_NEAR(transitionClock->localTime(loop.now()), 0.23, 1e-12);
    loop.advance(0.1);
    EXPECT_NEAR(transitionClock->localTime(loop.now()), 0.13, 1e-12);
    loop.advance(0.13);
    EXPECT_NEAR(transitionClock->localTime(loop.now()), 0, 1e-12);
}

TEST_F(LayerTimeTests, ConvertTimeGoesThroughMediaTime) {
    auto root = Layer::make();
    auto a = Layer::make();
    auto b = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    a->setBeginTime(2);
    a->setSpeed(2);
    b->setTimeOffset(5);
    // a's time 4 is media time 4 (4 = (m − 2) × 2 → m = 4); b then shows 9.
    EXPECT_DOUBLE_EQ(b->convertTime(4, a.get()), 9);
    // The way back: b's 9 is media time 9 − 5 = 4, which a shows as (4 − 2) × 2 = 4.
    EXPECT_DOUBLE_EQ(a->convertTime(9, b.get()), 4);
    // A null layer stands for media time itself, so 3 becomes (3 − 2) × 2 = 2.
    EXPECT_DOUBLE_EQ(a->convertTime(3, nullptr), 2);
}

TEST_F(LayerTimeTests, TrackUnderFrozenClockKeepsItsBeginAndFillsBothSides) {
    auto frozen = Layer::make();
    auto flier = Layer::make();
    frozen->addSublayer(flier);
    frozen->setSpeed(0);
    frozen->setTimeOffset(0.23);
    flier->setOpacity(1);

    BasicAnimation track("opacity");
    track.fromValue = 0.0;
    track.toValue = 1.0;
    // A begin time that was set, however small, must survive the commit; the second animation
    // leaves its own unset and is given the clock's time.
    track.beginTime = 0.0001;
    track.duration = 0.2;
    track.fillMode = LayerAnimation::FillMode::both;
    track.isRemovedOnCompletion = false;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    flier->addAnimation(track, "show");
    BasicAnimation immediate("position");
    immediate.fromValue = Point{0, 0};
    immediate.toValue = Point{10, 0};
    flier->addAnimation(immediate, "move");
    LayerTransaction::commit();

    EXPECT_DOUBLE_EQ(flier->animation("show")->beginTime, 0.0001);
    EXPECT_DOUBLE_EQ(flier->animation("move")->beginTime, 0.23);  // the clock's time at commit

    struct Case {
        double offset;
        double opacity;
    };
    // Halfway is 0.0001 + 0.1 = 0.1001. Offset 0 lies before the begin and 0.9 after the end,
    // where the fill holds 0 and 1.
    for (Case c : {Case{0, 0}, Case{0.0001, 0}, Case{0.1001, 0.5}, Case{0.2001, 1}, Case{0.9, 1}}) {
        frozen->setTimeOffset(c.offset);
        loop.advance(1);  // media time moves; the frozen clock does not
        EXPECT_NEAR(shownNumber(*flier, "opacity"), c.opacity, 1e-9) << c.offset;
    }
    EXPECT_NE(flier->animation("show"), nullptr);  // kept after its end
}

TEST(TimingFunctionTests, CurvesAreSolvedForTheirTimeFraction) {
    struct Case {
        TimingFunctionRef curve;
        double x;
        double expected;
    };
    // A Bézier (x1, y1, x2, y2) sampled at parameter 0.5 lands on
    // x = 0.375 (x1 + x2) + 0.125, y = 0.375 (y1 + y2) + 0.125.
    auto easeOut = TimingFunction::bezier(0.2f, 0.8f, 0.2f, 1.0f);
    // The control points are widened from float just as the curve received them, since 0.2f is not
    // exactly 0.2. The sample is about (0.275, 0.8).
    double midX = 0.375 * (double(0.2f) + double(0.2f)) + 0.125;
    double midY = 0.375 * (double(0.8f) + 1.0) + 0.125;
    auto linear = TimingFunction::named(TimingFunction::Name::linear);
    auto inOut = TimingFunction::named(TimingFunction::Name::easeInEaseOut);
    // Fractions outside 0 to 1 are held to the ends of the curve: −0.5 gives 0 and 2 gives 1.
    for (Case c : {Case{linear, 0.3, 0.3}, Case{linear, 0.77, 0.77}, Case{easeOut, midX, midY}, Case{inOut, 0.5, 0.5},
                   Case{inOut, 0, 0}, Case{inOut, 1, 1}, Case{easeOut, -0.5, 0}, Case{easeOut, 2, 1}})
        EXPECT_NEAR(c.curve->evaluate(c.x), c.expected, 1e-6) << c.x;
    auto easeIn = TimingFunction::named(TimingFunction::Name::easeIn);
    EXPECT_LT(easeIn->evaluate(0.3), 0.3);
    EXPECT_GT(TimingFunction::named(TimingFunction::Name::easeOut)->evaluate(0.3), 0.3);
    EXPECT_GT(TimingFunction::named(TimingFunction::Name::defaultCurve)->evaluate(0.5), 0.5);
}

}  // namespace
}  // namespace tesselwick::testing
