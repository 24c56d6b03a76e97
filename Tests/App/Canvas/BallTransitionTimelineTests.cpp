/*
 * Drives one transition through scrubs, plays, rests and removal on a loop advanced by hand, and
 * checks its clock, stored progress and place in the layer tree. Further tests cover the order of
 * cards by distance, the choice of builder and the shared constants. The fixture nests a track
 * layer in the clock, the clock in the host and the host in a world layer, so the track's opacity
 * shows what time the clock has. The callback set by listen notes each rest in sides, which the
 * step table counts.
 */
#include <cmath>

#include "Canvas/Balls/BallLayer.h"
#include "Canvas/Balls/BallTransition.h"
#include "CanvasLayersSupport.h"

namespace tesselwick {
namespace {

using namespace testing;

// One transition whose clock holds one recorded track: opacity 0 → 1 over the
// whole duration, so what is shown tells the clock's time.
class BallTimeline : public LayerTest {
protected:
    void build(double duration) {
        transition = std::make_shared<BallTransition>(loop, UUID::random());
        world->addSublayer(transition->host);
        transition->host->addSublayer(transition->clock);
        track = Layer::make();
        transition->clock->addSublayer(track);
        BallTransition::Timeline timeline{transition->clock, 0};
        BallTransition::record(timeline, *track, *BallTransition::basic("opacity", 0.0, 1.0, BallTransition::linear()),
                               0, duration, "show");
        // The length has to be set before the first scrub, which turns a progress into a clock
        // time with it: 0.5 of 0.92 s is 0.46. The scrub to 0 also stops the clock.
        transition->duration = timeline.end;
        transition->scrub(0);
    }
    double clockTime() const { return transition->clock->localTime(loop.now()); }
    void listen() {
        transition->onRest = [this](bool open) { sides.push_back(open); };
    }

    Layer::Ref world = Layer::make();
    std::shared_ptr<BallTransition> transition;
    Layer::Ref track;
    std::vector<bool> sides;
};

enum class Op { scrub, playOpen, playBall, remove, advance, listen };

// An action and the state expected right after it. The argument is read by scrub, as a progress,
// and by advance, as seconds; rests counts the callbacks since the case began.
struct Step {
    Op op;
    double arg;
    double clock;     // the clock's local time after the step
    double progress;  // the stored progress after the step
    std::size_t rests;
    bool attached;    // whether the host is still in the tree
    int side = -1;    // the last rest's side (1 open, 0 ball), -1 unchecked
};

struct TimelineCase {
    const char* name;
    double duration;
    std::vector<Step> steps;
};

TEST_F(BallTimeline, ClockProgressRestsAndRemovalStepByStep) {
    // Progress changes on a scrub and at a rest, not while a play runs. Take the play to the ball
    // from 0.25 of 0.92 s: the clock starts at 0.23, shows 0.13 after 0.1 s with progress still
    // 0.25, and reaches 0 after 0.23 s, when progress becomes 0 and the callback gets false.
    const std::vector<TimelineCase> cases = {
        {"scrubs are limited to the two sides",
         0.92,
         {{Op::scrub, -0.5, 0, 0, 0, true}, {Op::scrub, 1.7, 0.92, 1, 0, true}, {Op::scrub, 0.5, 0.46, 0.5, 0, true}}},
        {"playing open at progress 1 rests on the next turn",
         0.92,
         {{Op::scrub, 1, 0.92, 1, 0, true},
          {Op::listen, 0, 0.92, 1, 0, true},
          {Op::playOpen, 0, 0.92, 1, 0, true},
          {Op::advance, 0, 0.92, 1, 1, true, 1}}},
        {"playing to the ball from a quarter runs backwards and rests at 0",
         0.92,
         {{Op::scrub, 0.25, 0.23, 0.25, 0, true},
          {Op::listen, 0, 0.23, 0.25, 0, true},
          {Op::playBall, 0, 0.23, 0.25, 0, true},
          {Op::advance, 0.1, 0.13, 0.25, 0, true},
          {Op::advance, 0.129, 0.001, 0.25, 0, true},
          {Op::advance, 0.001, 0, 0, 1, true, 0},
          {Op::advance, 1, 0, 0, 1, true, 0}}},
        {"playing open from the middle rests once, when the rest of the time has passed",
         0.92,
         {{Op::scrub, 0.5, 0.46, 0.5, 0, true},
          {Op::listen, 0, 0.46, 0.5, 0, true},
          {Op::playOpen, 0, 0.46, 0.5, 0, true},
          {Op::advance, 0.45, 0.91, 0.5, 0, true},
          {Op::advance, 0.01, 0.92, 1, 1, true, 1},
          {Op::advance, 2, 0.92, 1, 1, true, 1}}},
        {"a scrub during a play cancels its rest",
         1,
         {{Op::scrub, 0.5, 0.5, 0.5, 0, true},
          {Op::listen, 0, 0.5, 0.5, 0, true},
          {Op::playOpen, 0, 0.5, 0.5, 0, true},
          {Op::advance, 0.2, 0.7, 0.5, 0, true},
          {Op::scrub, 0.3, 0.3, 0.3, 0, true},
          {Op::advance, 1, 0.3, 0.3, 0, true}}},
        {"the rest callback runs once; a second play calls nothing",
         1,
         {{Op::listen, 0, 0, 0, 0, true},
          {Op::playOpen, 0, 0, 0, 0, true},
          {Op::advance, 1, 1, 1, 1, true, 1},
          {Op::playBall, 0, 1, 1, 1, true, 1},
          {Op::advance, 1, 0, 0, 1, true, 1}}},
        {"a play starts from the stored progress, not from where the running one got to",
         1,
         {{Op::scrub, 0.5, 0.5, 0.5, 0, true},
          {Op::listen, 0, 0.5, 0.5, 0, true},
          {Op::playOpen, 0, 0.5, 0.5, 0, true},
          {Op::advance, 0.2, 0.7, 0.5, 0, true},
          {Op::playBall, 0, 0.5, 0.5, 0, true},
          {Op::advance, 0.5, 0, 0, 1, true, 0}}},
        {"removing during a play cancels the rest; the host leaves after 0.16 s",
         1,
         {{Op::scrub, 0.5, 0.5, 0.5, 0, true},
          {Op::listen, 0, 0.5, 0.5, 0, true},
          {Op::playOpen, 0, 0.5, 0.5, 0, true},
          {Op::advance, 0.1, 0.6, 0.5, 0, true},
          {Op::remove, 0, 0.6, 0.5, 0, true},
          {Op::advance, 0.159, 0.759, 0.5, 0, true},
          {Op::advance, 0.001, 0.76, 0.5, 0, false},
          {Op::advance, 1, 1.76, 0.5, 0, false}}},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        sides.clear();
        build(c.duration);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (step.op) {
                case Op::scrub: transition->scrub(step.arg); break;
                case Op::playOpen: transition->play(true); break;
                case Op::playBall: transition->play(false); break;
                case Op::remove: transition->remove(); break;
                case Op::advance: loop.advance(step.arg); break;
                case Op::listen: listen(); break;
            }
            // After a removal the clock may run past the duration, to 1.76 in the last case, since
            // the rest that would stop it was cancelled.
            EXPECT_NEAR(clockTime(), step.clock, 1e-9);
            EXPECT_NEAR(transition->progress, step.progress, 1e-12);
            EXPECT_EQ(sides.size(), step.rests);
            EXPECT_EQ(transition->host->superlayer() == world.get(), step.attached);
            // This is the last side noted, even when a later play adds no rest; hence side 1 after
            // the second play has gone back to the ball.
            if (step.side >= 0 && !sides.empty()) {
                EXPECT_EQ(sides.back(), step.side == 1);
            }
            // The picture follows the clock alone.
            EXPECT_NEAR(shownNumber(*track, "opacity"),
                        std::clamp((clockTime() - 0.0001) / c.duration, 0.0, 1.0), 1e-6);
        }
        // Takes the host out and lets timers still waiting run off before the next case, which
        // shares the loop and the world layer. No case has a duration above 1 s, so 5 s is enough.
        transition->host->removeFromSuperlayer();
        loop.advance(5);
    }
}

TEST_F(BallTimeline, TheHostFadesOutOnRealTimeWhileTheClockStaysFrozen) {
    build(1);
    transition->scrub(0.4);
    transition->remove();
    // The layer's own opacity is 0 at once; the fade is an animation on top of it that shows 0.5
    // after half of its 0.14 s. The host is the clock's parent, so the stopped clock does not hold
    // the fade up.
    EXPECT_DOUBLE_EQ(transition->host->opacity(), 0);
    loop.advance(0.07);
    EXPECT_NEAR(shownNumber(*transition->host, "opacity"), 0.5, 1e-6);
    EXPECT_NEAR(clockTime(), 0.4, 1e-12);
    ASSERT_NE(transition->host->animation("fade"), nullptr);
    EXPECT_DOUBLE_EQ(transition->host->animation("fade")->duration, 0.14);
}

TEST_F(BallTimeline, ARestAfterTheTransitionIsGoneDoesNothing) {
    build(1);
    listen();
    transition->play(true);
    // The waiting rest must not own the transition, or this pointer would not expire.
    std::weak_ptr<BallTransition> weak = transition;
    transition.reset();
    EXPECT_TRUE(weak.expired());
    loop.advance(2);
    EXPECT_TRUE(sides.empty());
}

TEST_F(BallTimeline, ClockTimingIsSetInOneQuietTransaction) {
    build(1);
    transition->scrub(0.5);
    EXPECT_DOUBLE_EQ(transition->clock->speed(), 0);
    EXPECT_DOUBLE_EQ(transition->clock->timeOffset(), 0.5);
    EXPECT_DOUBLE_EQ(transition->clock->beginTime(), 0);
    loop.advance(3);
    // A clock's local time is timeOffset + (now - beginTime) * speed, so from time 3 it falls from
    // 0.5 and shows 0.4 at time 3.1.
    transition->play(false);
    EXPECT_DOUBLE_EQ(transition->clock->speed(), -1);
    EXPECT_DOUBLE_EQ(transition->clock->beginTime(), 3);
    EXPECT_DOUBLE_EQ(transition->clock->timeOffset(), 0.5);
    // An animation on the clock itself could make its timing change gradually instead of at once.
    EXPECT_TRUE(transition->clock->animationKeys().empty());
}

// Takes the top left corner of a 10 × 10 open rect, so the centre used for the distance is 5
// further along each axis.
BallScene::Card card(double x, double y) {
    BallScene::Card c;
    c.id = UUID::random();
    c.open = Rect(x, y, 10, 10);
    return c;
}

TEST(BallTransitionOrder, ByReachIsNearestFirstAndStable) {
    BallScene scene;
    scene.ballRect = Rect(0, 0, 100, 100);  // centre (50, 50)
    // Reaches: 100, 50, 50 (other side), 0, 100.
    scene.cards = {card(145, 45), card(95, 45), card(-5, 45), card(45, 45), card(45, 145)};
    const std::vector<BallScene::Card> sorted = BallTransition::byReach(scene);
    // Equal distances keep the scene's order: 1 before 2 at 50, and 0 before 4 at 100. A sort that
    // is not stable could swap them.
    const std::vector<std::size_t> expected = {3, 1, 2, 0, 4};
    ASSERT_EQ(sorted.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sorted[i].id, scene.cards[expected[i]].id) << i;
}

TEST(BallTransitionOrder, StylesAndReducedMotion) {
    const std::vector<std::pair<GroupAnimation, BallTransition::Builder>> styles = {
        {GroupAnimation::fanOut, &BallTransition::buildFanOut}, {GroupAnimation::spinOut, &BallTransition::buildSpinOut},
        {GroupAnimation::grow, &BallTransition::buildGrow},     {GroupAnimation::unwrap, &BallTransition::buildUnwrap},
        {GroupAnimation::deal, &BallTransition::buildDeal},     {GroupAnimation::ripple, &BallTransition::buildRipple}};
    for (const auto& [style, builder] : styles) {
        EXPECT_EQ(BallTransition::builder(style, false), builder);
        // Reduced motion overrides each of the styles with the fade, which changes nothing but
        // opacity.
        EXPECT_EQ(BallTransition::builder(style, true), &BallTransition::buildFade);
    }
    // An unknown name gives an empty result instead of a fallback style, and near misses count as
    // unknown.
    EXPECT_FALSE(parseGroupAnimation("Fan"));
    EXPECT_FALSE(parseGroupAnimation("fanout"));
    EXPECT_EQ(parseGroupAnimation("ripple"), GroupAnimation::ripple);
}

TEST(BallTransitionOrder, ConstantsAreMadeOnceAndEaseOutKeepsFloatControlPoints) {
    EXPECT_EQ(BallTransition::noActions(), BallLayer::noActions());
    // Compares pointers, so both calls have to return the same object.
    EXPECT_EQ(BallTransition::easeOut(), BallTransition::easeOut());
    const TimingFunction floats(0.2F, 0.8F, 0.2F, 1.0F);
    // 0.2F is about 0.200000003, a difference that would show at this precision against a curve
    // computed from 0.2 itself.
    for (double x : {0.1, 0.3, 0.5, 0.9}) EXPECT_DOUBLE_EQ(BallTransition::easeOut()->evaluate(x), floats.evaluate(x));
    EXPECT_EQ(BallTransition::easeInOut(), TimingFunction::named(TimingFunction::Name::easeInEaseOut));
    EXPECT_NEAR(BallTransition::linear()->evaluate(0.3), 0.3, 1e-6);
}

}  // namespace
}  // namespace tesselwick
