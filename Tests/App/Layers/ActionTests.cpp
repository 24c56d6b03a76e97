/*
 * Checks how setting a layer property becomes an implicit animation: which keys get one, from
 * which value, for how long, and when the transaction's completion block runs. A change looks up
 * an action for its key, through an overridden action(), the layer's table or the defaults, and a
 * null action makes the value jump. LayerTransaction carries the duration, curve, completion block
 * and the switch that disables actions between begin() and commit(). The fixture's loop supplies
 * the time, starting at 0, so the tests step tracks and completions by hand.
 */
#include "LayerTestSupport.h"
#include "Layers/BasicAnimation.h"
#include "Layers/TextLayer.h"

namespace tesselwick::testing {
namespace {

// Animates only position and bounds, and only while allowed: the item layer's override.
class MovingCardLayer : public Layer {
public:
    // Read whenever an action is looked up, so turning it on affects later changes. It starts off
    // so that a layer can be placed without a track.
    bool allowsAnimation = false;
    LayerAnimationRef action(std::string_view key) const override {
        if (allowsAnimation && (key == "position" || key == "bounds")) return Layer::action(key);
        return nullptr;
    }
};

// Never animates: the dot grid's override.
class StillLayer : public Layer {
public:
    LayerAnimationRef action(std::string_view) const override { return nullptr; }
};

// A key that is present with a null action makes its change jump, whereas a layer with no table
// uses the animated defaults. The table is built once and shared between layers, which works
// because it is const.
LayerActionsRef noActions() {
    static const auto table = std::make_shared<const LayerActions>(LayerActions{
        {"position", nullptr}, {"bounds", nullptr}, {"transform", nullptr}, {"zPosition", nullptr},
        {"opacity", nullptr}, {"contents", nullptr}, {"hidden", nullptr}, {"sublayers", nullptr}});
    return table;
}

class ActionTests : public LayerTest {};

TEST_F(ActionTests, ItemLayerOverrideMovesOnlyPositionAndBoundsAndCompletesOnceAtItsEnd) {
    auto card = std::make_shared<MovingCardLayer>();
    // Animation is still off here, so no track is left behind. The frame puts the position at its
    // centre, (50, 50), where the move below starts.
    card->setFrame({0, 0, 100, 100});
    card->allowsAnimation = true;
    int completions = 0;
    double completedAt = -1;
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(0.6);
    LayerTransaction::setCompletionBlock([&] {
        ++completions;
        completedAt = loop.now();
    });
    card->setPosition({250, 50});
    card->setBounds({0, 0, 200, 100});
    card->setOpacity(0.5);
    card->setBackgroundColor(LayerColor::rgb(1, 0, 0));
    LayerTransaction::commit();

    // The keys are expected in the order the properties were set. Opacity and background colour
    // are missing because the override returns null for them.
    std::vector<std::string> expected{"position", "bounds"};
    EXPECT_EQ(card->animationKeys(), expected);
    EXPECT_DOUBLE_EQ(card->animation("position")->duration, 0.6);
    EXPECT_DOUBLE_EQ(shownNumber(*card, "opacity"), 0.5);
    loop.advance(0.3);
    // Just a range is checked, since the test sets no timing curve and so does not fix the exact
    // half-way value.
    Point middle = shownPoint(*card, "position");
    EXPECT_GT(middle.x, 50);
    EXPECT_LT(middle.x, 250);
    EXPECT_EQ(completions, 0);
    loop.advance(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(completedAt, 0.6, 1e-9);
    EXPECT_FALSE(card->hasAnimations());
    // Time beyond the end must not run the block again.
    loop.advance(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(ActionTests, RetargetingStartsFromThePresentedValue) {
    auto layer = Layer::make();
    LayerTransaction::begin();
    // Keeps the initial placement from starting a track of its own.
    LayerTransaction::setDisableActions(true);
    layer->setPosition({0, 0});
    LayerTransaction::commit();
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(1);
    LayerTransaction::setAnimationTimingFunction(TimingFunction::named(TimingFunction::Name::linear));
    layer->setPosition({100, 0});
    LayerTransaction::commit();
    loop.advance(0.5);
    // The model is already at 100 here but the layer shows 50. The new move has to run from 50 to
    // 0, so it shows 50 now and 25 half a second later; starting from the model would make the
    // layer jump to 100.
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(1);
    LayerTransaction::setAnimationTimingFunction(TimingFunction::named(TimingFunction::Name::linear));
    layer->setPosition({0, 0});
    LayerTransaction::commit();
    EXPECT_NEAR(shownPoint(*layer, "position").x, 50, 1e-9);
    loop.advance(0.5);
    EXPECT_NEAR(shownPoint(*layer, "position").x, 25, 1e-9);
}

TEST_F(ActionTests, AnImplicitChangeStartsFromWhatAnExplicitTrackShows) {
    auto layer = Layer::make();
    auto slide = BasicAnimation::make("position");
    slide->fromValue = Point{0, 0};
    slide->toValue = Point{100, 0};
    slide->duration = 1;
    layer->addAnimation(*slide, "move");
    loop.advance(0.5);
    LayerTransaction::begin();
    LayerTransaction::setAnimationTimingFunction(TimingFunction::named(TimingFunction::Name::linear));
    layer->setPosition({200, 0});
    LayerTransaction::commit();
    // Checked before time moves on, so this is the start of the new move. The explicit track
    // leaves the model alone, so 50 can come only from the presented value.
    EXPECT_NEAR(shownPoint(*layer, "position").x, 50, 1e-9);
}

TEST_F(ActionTests, ChangesJumpWithActionsDisabledOrANullInTheTable) {
    struct Case {
        const char* name;
        bool disable;
        LayerActionsRef table;
    };
    // Two separate ways to the same result: actions disabled with no table set, and actions
    // enabled with a table of null entries.
    for (const Case& c : {Case{"disabled", true, nullptr}, Case{"null action", false, noActions()}}) {
        auto layer = Layer::make();
        layer->setActions(c.table);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(c.disable);
        layer->setPosition({40, 40});
        layer->setOpacity(0.3);
        layer->setBounds({0, 0, 5, 5});
        LayerTransaction::commit();
        EXPECT_FALSE(layer->hasAnimations()) << c.name;
        EXPECT_EQ(shownPoint(*layer, "position"), (Point{40, 40})) << c.name;
    }
}

// Placing at once runs each key's action as its setter would.
TEST_F(ActionTests, PlacingAtOnceAnimatesAsTheSettersDo) {
    struct Case {
        const char* name;
        bool disable;
        LayerActionsRef table;
        std::vector<std::string> animated;
    };
    // The expected keys are compared in order, bounds first and opacity last.
    for (const Case& c : {Case{"defaults", false, nullptr, {"bounds", "position", "zPosition", "opacity"}},
                          Case{"null actions", false, noActions(), {}},
                          Case{"actions disabled", true, nullptr, {}}}) {
        auto layer = Layer::make();
        layer->setActions(c.table);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(c.disable);
        layer->setPlacing({{0, 0, 20, 10}, {40, 30}, 2, 0.5});
        LayerTransaction::commit();
        EXPECT_EQ(layer->animationKeys(), c.animated) << c.name;
        // The model takes the new values at once in all three cases; a track changes only what is
        // shown.
        EXPECT_EQ(layer->bounds(), (Rect{0, 0, 20, 10})) << c.name;
        EXPECT_EQ(layer->position(), (Point{40, 30})) << c.name;
        EXPECT_EQ(layer->zPosition(), 2) << c.name;
        EXPECT_EQ(layer->opacity(), 0.5) << c.name;
        if (!c.animated.empty()) {
            // No time has passed, so the opacity track is still at its start, the default of 1,
            // although the model holds 0.5.
            EXPECT_DOUBLE_EQ(shownNumber(*layer, "opacity"), 1) << c.name;
        }
    }
}

TEST_F(ActionTests, AChangeOutsideATransactionAnimatesWithTheDefaults) {
    auto layer = Layer::make();
    layer->setOpacity(0);
    ASSERT_NE(layer->animation("opacity"), nullptr);
    EXPECT_DOUBLE_EQ(layer->animation("opacity")->duration, 0.25);
    EXPECT_DOUBLE_EQ(shownNumber(*layer, "opacity"), 1);
    // At exactly 0.25 the track is already removed, so reaching the end counts as finished.
    loop.advance(0.25);
    EXPECT_FALSE(layer->hasAnimations());
}

// These changes are made outside a transaction with no table set, where an opacity change would
// animate. The lack of tracks is therefore due to the keys themselves.
TEST_F(ActionTests, DiscreteKeysChangeAtOnce) {
    auto text = TextLayer::make();
    text->setString("hello");
    text->setHidden(true);
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    text->setContents(image);
    text->addSublayer(Layer::make());
    EXPECT_FALSE(text->hasAnimations());
}

TEST_F(ActionTests, InnerTransactionsInheritAndCompleteSeparately) {
    auto a = Layer::make();
    auto b = Layer::make();
    std::vector<std::string> done;
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(0.6);
    LayerTransaction::setCompletionBlock([&] { done.push_back("outer"); });
    a->setOpacity(0);
    // The inner transaction takes over the duration of 0.6 but gets a completion block of its own.
    LayerTransaction::begin();
    LayerTransaction::setCompletionBlock([&] { done.push_back("inner"); });
    b->setOpacity(0);
    EXPECT_DOUBLE_EQ(LayerTransaction::animationDuration(), 0.6);
    // Applies to changes made after it: b's opacity keeps 0.6 and its zPosition gets 0.2. The
    // inner block therefore waits for 0.6, the longer of its two tracks.
    LayerTransaction::setAnimationDuration(0.2);
    b->setZPosition(3);
    LayerTransaction::commit();
    LayerTransaction::commit();
    EXPECT_DOUBLE_EQ(b->animation("opacity")->duration, 0.6);
    EXPECT_DOUBLE_EQ(b->animation("zPosition")->duration, 0.2);
    // The 0.2 track is long over by now, yet neither block has run. At 0.6 both are due, and the
    // inner one must come first.
    loop.advance(0.59);
    EXPECT_TRUE(done.empty());
    loop.advance(0.01);
    EXPECT_EQ(done, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(ActionTests, CompletionWithNoAnimationRunsOnTheNextTurn) {
    int completions = 0;
    LayerTransaction::begin();
    LayerTransaction::setCompletionBlock([&] { ++completions; });
    LayerTransaction::commit();
    // Even with nothing to wait for, commit() leaves the block to the loop, so the code that
    // follows commit() runs before it.
    EXPECT_EQ(completions, 0);
    loop.runPending();
    EXPECT_EQ(completions, 1);
}

TEST_F(ActionTests, RemovingAllAnimationsShowsTheModelAndCountsAsFinished) {
    auto layer = Layer::make();
    int completions = 0;
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(0.6);
    LayerTransaction::setCompletionBlock([&] { ++completions; });
    layer->setPosition({300, 0});
    layer->setOpacity(0.2);
    LayerTransaction::commit();
    loop.advance(0.1);
    // Cuts both tracks off at 0.1 of their 0.6 seconds. The layer shows its model values at once,
    // and the block is due on the loop's next turn instead of at 0.6.
    layer->removeAllAnimations();
    EXPECT_EQ(shownPoint(*layer, "position"), (Point{300, 0}));
    EXPECT_DOUBLE_EQ(shownNumber(*layer, "opacity"), 0.2);
    loop.runPending();
    EXPECT_EQ(completions, 1);
    // Passes 0.6, where the tracks would have ended, to show that the block does not run again
    // there.
    loop.advance(1);
    EXPECT_EQ(completions, 1);
}

// The override answers null for every key, so the transaction's duration has nothing to act on.
TEST_F(ActionTests, StillLayerNeverAnimates) {
    auto grid = std::make_shared<StillLayer>();
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(0.6);
    grid->setFrame({0, 0, 800, 600});
    grid->setOpacity(0.5);
    grid->setBackgroundColor(LayerColor::rgb(0, 0, 1));
    LayerTransaction::commit();
    EXPECT_FALSE(grid->hasAnimations());
}

TEST_F(ActionTests, ACompletionThatReleasesTheLayersIsSafe) {
    auto root = Layer::make();
    auto child = Layer::make();
    root->addSublayer(child);
    LayerTransaction::begin();
    // The block drops the last owner of the tree, and with it the child whose track has just
    // ended. This happens while advance() is still running, so the loop must not depend on the
    // layers existing afterwards.
    LayerTransaction::setCompletionBlock([&] { root.reset(); });
    child->setOpacity(0);
    LayerTransaction::commit();
    child.reset();  // only the tree holds it now
    loop.advance(1);
    EXPECT_EQ(root, nullptr);
}

TEST_F(ActionTests, CompletionFollowsAClockThatChangedSpeed) {
    auto parent = Layer::make();
    auto child = Layer::make();
    parent->addSublayer(child);
    double completedAt = -1;
    LayerTransaction::begin();
    LayerTransaction::setAnimationDuration(1);
    LayerTransaction::setCompletionBlock([&] { completedAt = loop.now(); });
    child->setOpacity(0);
    LayerTransaction::commit();
    loop.advance(0.5);
    // From here the child's time runs at half speed: its last half second takes one second.
    parent->setBeginTime(0.5);
    // Together with the begin time and speed this makes the child's time (now - 0.5) * 0.5 + 0.5.
    // That is 0.5 at the moment of the change, so the fade goes on without a jump.
    parent->setTimeOffset(0.5);
    parent->setSpeed(0.5);
    // The loop is now at 1.4 and the child's time at 0.95, just short of the end.
    loop.advance(0.9);
    EXPECT_LT(completedAt, 0);
    EXPECT_TRUE(child->hasAnimations());
    loop.advance(0.2);
    // The child's time reaches 1 when the loop is at 1.5. The block must see that time and not
    // 1.6, where this advance ends.
    EXPECT_NEAR(completedAt, 1.5, 1e-6);
    EXPECT_FALSE(child->hasAnimations());
}

TEST_F(ActionTests, TableTemplatesAnimateFromThePresentedValue) {
    auto layer = Layer::make();
    // A template with a duration but no start or end value. The layer supplies both, the presented
    // 1 and the new 0, so half way through the 2 seconds it shows 0.5.
    auto slow = BasicAnimation::make("");
    slow->duration = 2;
    layer->setActions(std::make_shared<const LayerActions>(LayerActions{{"opacity", slow}}));
    layer->setOpacity(0);
    ASSERT_NE(layer->animation("opacity"), nullptr);
    EXPECT_DOUBLE_EQ(layer->animation("opacity")->duration, 2);
    loop.advance(1);
    EXPECT_NEAR(shownNumber(*layer, "opacity"), 0.5, 1e-9);
}

}  // namespace
}  // namespace tesselwick::testing
