/*
 * Toggles canvas groups between open and collapsed and checks the ball transitions this starts,
 * from first state to removal. A test calls open() first, since the helpers read the view it
 * creates; a controller call then usually starts the flight, and loop->advance() moves time by
 * exact steps. Results are read from the transition's clock, the opacity of live layers, the sets
 * of regions and cards in flight, and the count of haptic level changes. The last test leaves
 * transitions aside and checks where reveal() moves the camera.
 */
#include "BallsFixture.h"

namespace tesselwick {
namespace {

using namespace testing;

// Transitions hosted by a real canvas over a real controller: an open group 1
// of three cards, a collapsed group 2 of two cards, an open group 3 of one.
class CanvasBallTransitions : public BallsFixture {
public:
    // The before callback runs once the view exists but before it is shown, so settings such as
    // the group animation are in place ahead of the first toggle.
    void open(std::function<void(CanvasView&)> before = nullptr) {
        record.camera = Camera({-10, -10}, 1);
        // A card's number starts with that of its group, so 21 and 22 belong to group 2; the
        // expected sets in the tests rely on this.
        seed({region(1, Rect(0, 0, 400, 300)), named(11, Rect(20, 60, 100, 100), id(1), "sunrise"),
              named(12, Rect(140, 60, 100, 100), id(1), "b"), named(13, Rect(260, 60, 100, 100), id(1), "c"),
              collapsed(2, Rect(600, 0, 300, 356)), named(21, Rect(620, 60, 100, 100), id(2), "sunset"),
              named(22, Rect(740, 60, 100, 100), id(2), "d"), region(3, Rect(0, 400, 300, 300)),
              named(31, Rect(20, 460, 100, 100), id(3), "e")});
        makeView(false);
        if (before) before(*view);
        view->show();
        settle();
    }
    // Writes a real 8 by 8 PNG in the item's own colour and points the item at it, so the card has
    // a readable picture behind its path.
    CanvasItem named(int n, Rect frame, const UUID& group, const std::string& name) {
        CanvasItem item = file(n, frame, group);
        item.path = pictures.file(name + ".png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colorOf(n));
        EXPECT_TRUE(image.save(QString::fromStdString(*item.path)));
        return item;
    }
    const CanvasItem& item(int n) const { return *controller->document().find(id(n)); }
    std::shared_ptr<BallTransition> transition(int n) const { return view->transition(id(n)); }
    // Gives -1 when the item has no live layer, so a missing layer can't pass for a hidden one at
    // 0 or a shown one at 1.
    double opacity(int n) const {
        auto layer = live(n);
        return layer ? layer->opacity() : -1;
    }
    // The transition's own time at the loop's current moment: it falls as the loop advances at
    // speed -1, and stands still at speed 0.
    double clockTime(const BallTransition& t) const { return t.clock->localTime(loop->now()); }
    bool attached(const BallTransition& t) const { return t.host->superlayer() == worldLayer().get(); }
};

TEST_F(CanvasBallTransitions, CollapsingPlaysBackToTheBallThenFinishes) {
    open();
    controller->toggleCollapse(IDSet{id(1)});
    // The toggle has already turned the pending look into a transition by the time it returns; the
    // loop need not advance first.
    EXPECT_TRUE(ballTransitions().pendingLooks().empty());
    auto t = transition(1);
    ASSERT_TRUE(t);
    // Progress 1 is the open end of the flight. A collapse therefore starts its clock at the full
    // duration and runs it down to 0.
    EXPECT_DOUBLE_EQ(t->progress, 1);
    EXPECT_NEAR(t->duration, 0.92, 1e-12);  // fan-out by default
    EXPECT_NEAR(clockTime(*t), 0.92, 1e-9);
    EXPECT_DOUBLE_EQ(t->clock->speed(), -1);
    EXPECT_TRUE(t->haptic);
    EXPECT_TRUE(t->onRest);
    EXPECT_TRUE(attached(*t));
    EXPECT_DOUBLE_EQ(t->host->zPosition(), 6000000);
    EXPECT_EQ(t->hiddenCards, numbered({11, 12, 13}));
    EXPECT_EQ(ballTransitions().regionsInFlight(), IDSet{id(1)});
    EXPECT_EQ(ballTransitions().cardsInFlight(), (IDSet{id(11), id(12), id(13)}));
    // The region's own layer is hidden for the whole flight.
    EXPECT_DOUBLE_EQ(opacity(1), 0);

    // Half a second at speed -1 takes the clock from 0.92 to 0.42.
    loop->advance(0.5);
    EXPECT_NEAR(clockTime(*t), 0.42, 1e-9);
    view->itemsChanged({id(1)});  // a rebound layer stays hidden
    EXPECT_DOUBLE_EQ(opacity(1), 0);
    // 0.5 + 0.41 = 0.91, just short of 0.92, so the transition must still be there and the haptic
    // not yet played; the next 0.01 brings both the finish and the haptic.
    loop->advance(0.41);
    EXPECT_TRUE(transition(1));
    EXPECT_EQ(haptics->levelChanges, 0);
    loop->advance(0.01);
    EXPECT_FALSE(transition(1));
    EXPECT_EQ(haptics->levelChanges, 1);
    EXPECT_TRUE(ballTransitions().regionsInFlight().empty());
    EXPECT_TRUE(ballTransitions().cardsInFlight().empty());
    EXPECT_DOUBLE_EQ(opacity(1), 1);
    const auto* reveal = dynamic_cast<const BasicAnimation*>(live(1)->animation("reveal"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->keyPath, "opacity");
    EXPECT_DOUBLE_EQ(std::get<double>(*reveal->fromValue), 0);
    // With no end value set, the fade has only its start at 0; the layer's own opacity is already
    // 1.
    EXPECT_FALSE(reveal->toValue);
    EXPECT_DOUBLE_EQ(reveal->duration, 0.14);
    EXPECT_TRUE(attached(*t));
    // The host outlasts the finish by about 0.16 s, longer than the 0.14 s reveal, so the group's
    // layer has faded in before the transition's layers go. The local pointer t keeps the
    // transition readable after the view has dropped it.
    loop->advance(0.159);
    EXPECT_TRUE(attached(*t));
    loop->advance(0.002);
    EXPECT_FALSE(attached(*t));
    view->finishTransition(id(1));  // a second call is harmless
    EXPECT_EQ(haptics->levelChanges, 1);
}

TEST_F(CanvasBallTransitions, ExpandingPlaysForwardsHidesNewLayersAndFadesCardsInByTheHighlight) {
    struct Row {
        const char* name;
        int scope;  // the group whose cards a scoped search lights; 0: none
        double shown;
    };
    const std::vector<Row> rows = {
        {"no highlight", 0, 1}, {"a highlight holding the cards", 2, 1}, {"a highlight without them", 3, 0.18}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open();
        controller->toggleCollapse(IDSet{id(2)});
        if (row.scope) {
            // A highlight that changes in flight leaves the hidden cards hidden.
            controller->searchWithin(id(row.scope));
            ASSERT_TRUE(controller->highlight());
            ASSERT_EQ(controller->highlight()->count(id(21)), row.scope == 2 ? 1U : 0U);
        }
        auto t = transition(2);
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->progress, 0);
        EXPECT_NEAR(clockTime(*t), 0, 1e-12);
        EXPECT_DOUBLE_EQ(t->clock->speed(), 1);
        // The cards' layers were made for the open group and stay hidden, even rebound.
        EXPECT_DOUBLE_EQ(opacity(21), 0);
        view->itemsChanged({id(21), id(22)});
        EXPECT_DOUBLE_EQ(opacity(21), 0);
        EXPECT_DOUBLE_EQ(opacity(22), 0);
        // Only after the flight do the cards take their resting opacity: 1, or 0.18 when a
        // highlight is on that doesn't hold them.
        loop->advance(0.93);
        EXPECT_FALSE(transition(2));
        EXPECT_DOUBLE_EQ(opacity(21), row.shown);
        EXPECT_DOUBLE_EQ(opacity(22), row.shown);
        EXPECT_TRUE(live(21)->animation("reveal"));
        EXPECT_EQ(haptics->levelChanges, 1);
        // Each row opens a fresh board. The view goes before the controller, and the haptic count,
        // which lives on across rows, starts again at 0.
        view.reset();
        haptics->levelChanges = 0;
        controller.reset();
    }
}

TEST_F(CanvasBallTransitions, ReducedMotionFadesWhateverTheSetting) {
    // Must be set before open(), which builds the view.
    canvasWorkspace = std::make_shared<MotionlessWorkspace>();
    open([](CanvasView& v) { v.setGroupAnimation([] { return GroupAnimation::deal; }); });
    controller->toggleCollapse(IDSet{id(1)});
    ASSERT_TRUE(transition(1));
    EXPECT_NEAR(transition(1)->duration, 0.2, 1e-12);
}

TEST_F(CanvasBallTransitions, TheStyleIsReadAtEachBuild) {
    GroupAnimation style = GroupAnimation::deal;
    // The callback captures the local by reference, so assigning to it later changes what the next
    // transition is built with, without touching the view.
    open([&style](CanvasView& v) { v.setGroupAnimation([&style] { return style; }); });
    controller->toggleCollapse(IDSet{id(3)});  // one card: deal ends at 0.5
    EXPECT_NEAR(transition(3)->duration, 0.5, 1e-12);
    style = GroupAnimation::unwrap;
    controller->toggleCollapse(IDSet{id(1)});
    EXPECT_NEAR(transition(1)->duration, 1.11, 1e-12);
}

TEST_F(CanvasBallTransitions, APinchLeavesItFrozenUntilScrubbedAndPlayed) {
    open();
    ASSERT_TRUE(controller->beginInteractiveToggle(id(1)));
    auto t = transition(1);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->onRest);
    EXPECT_FALSE(t->haptic);
    EXPECT_DOUBLE_EQ(t->clock->speed(), 0);
    loop->advance(3);
    EXPECT_NEAR(clockTime(*t), 0.92, 1e-12);
    EXPECT_EQ(transition(1), t);
    controller->updateInteractiveToggle(0.25);
    // A quarter of the way into the collapse leaves three quarters on the clock: 0.75 * 0.92 =
    // 0.69.
    EXPECT_NEAR(clockTime(*t), 0.75 * 0.92, 1e-12);
    controller->finishInteractiveToggle(true);
    EXPECT_TRUE(t->haptic);
    // Playing on from 0.69 takes 0.69 s, not the full duration: at 0.689 it is still in flight,
    // and 0.001 later it is done.
    loop->advance(0.689);
    EXPECT_TRUE(transition(1));
    loop->advance(0.001);
    EXPECT_FALSE(transition(1));
    EXPECT_EQ(haptics->levelChanges, 1);

    // Given up: plays back, finishes, and no haptic.
    ASSERT_TRUE(controller->beginInteractiveToggle(id(3)));
    controller->updateInteractiveToggle(0.5);
    controller->finishInteractiveToggle(false);
    loop->advance(1);
    EXPECT_FALSE(transition(3));
    // Still the one from group 1's completed pinch.
    EXPECT_EQ(haptics->levelChanges, 1);
    EXPECT_FALSE(item(3).isCollapsed);
}

TEST_F(CanvasBallTransitions, TwoGroupsAtOnceGetTwoTransitionsInOrder) {
    open();
    controller->toggleCollapse(IDSet{id(1), id(3)});
    auto first = transition(1), second = transition(3);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    const auto& layers = worldLayer()->sublayers();
    // Position among the world layer's children, where a later sibling draws above an earlier one.
    auto at = [&](const Layer::Ref& host) { return std::find(layers.begin(), layers.end(), host) - layers.begin(); };
    EXPECT_LT(at(first->host), at(second->host));
    EXPECT_EQ(ballTransitions().cardsInFlight(), (IDSet{id(11), id(12), id(13), id(31)}));
    loop->advance(1);
    EXPECT_TRUE(ballTransitions().playing().empty());
    EXPECT_EQ(haptics->levelChanges, 2);
}

TEST_F(CanvasBallTransitions, AGroupToggledAgainInFlightReplacesItsTransition) {
    open();
    controller->toggleCollapse(IDSet{id(1)});
    // Holding the old transition lets the test follow its host after the view has replaced it.
    auto old = transition(1);
    loop->advance(0.3);
    // A card leaves the group meanwhile.
    controller->setSelection({id(13)});
    controller->deleteSelection();
    ASSERT_FALSE(controller->document().find(id(13)));
    // The group was on its way to collapsed, so this second toggle opens it: the new transition
    // starts at progress 0 and is built from the two cards left.
    controller->toggleCollapse(IDSet{id(1)});
    auto replaced = transition(1);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, old);
    EXPECT_DOUBLE_EQ(replaced->progress, 0);
    EXPECT_EQ(ballTransitions().cardsInFlight(), (IDSet{id(11), id(12)}));
    loop->advance(0.2);
    EXPECT_FALSE(attached(*old));  // faded and gone
    EXPECT_TRUE(attached(*replaced));
    loop->advance(1);
    EXPECT_FALSE(transition(1));
    EXPECT_TRUE(ballTransitions().cardsInFlight().empty());
    EXPECT_TRUE(ballTransitions().regionsInFlight().empty());
    EXPECT_EQ(haptics->levelChanges, 1);  // the old one never rested
}

// Preparing and running are separate steps, and the controller vanishes between them. The run must
// still use up the prepared looks, or they would linger with no transition to take them.
TEST_F(CanvasBallTransitions, WithoutAControllerTheLooksAreDropped) {
    open();
    view->prepareBallTransition({id(1)}, true);
    CanvasViewTestAccess::dropController(*view);
    view->runBallTransitions(false);
    EXPECT_TRUE(ballTransitions().pendingLooks().empty());
    EXPECT_TRUE(ballTransitions().playing().empty());
}

TEST_F(CanvasBallTransitions, RevealMovesTheCameraOnlyWhenNeeded) {
    struct Row {
        const char* name;
        QMargins safeArea;
        Rect rect;
        Rect area;  // what the rectangle is fitted into; empty: the camera stays
    };
    // The insets narrow these bounds: 400 on the right leaves 880, which a rectangle from x 1000
    // to 1200 lies beyond although it is within 1280. An inset of 1130 leaves just 150, and the
    // whole bounds are used instead.
    const Rect bounds(0, 0, 1280, 800);
    const std::vector<Row> rows = {
        {"fully in view", {}, Rect(100, 100, 300, 200), Rect()},
        {"in view but under a side panel", QMargins(0, 0, 400, 0), Rect(1000, 100, 200, 200),
         Rect(0, 0, 880, 800)},
        {"a safe area 150 wide fits into the whole bounds", QMargins(0, 0, 1130, 0), Rect(3000, 100, 200, 200),
         bounds},
        {"larger than the view zooms out", {}, Rect(0, 0, 4000, 3000), bounds},
        {"small and off screen pans at the current zoom", {}, Rect(3000, 2000, 100, 100), bounds},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open();
        view->setSafeAreaInsets(row.safeArea);
        const Camera before = view->camera();
        view->reveal(row.rect);
        loop->advance(1);
        if (row.area.isEmpty()) {
            EXPECT_EQ(view->camera().origin, before.origin);
            EXPECT_EQ(view->camera().zoom, before.zoom);
        } else {
            const Camera target = Camera::fitting(row.rect, row.area, 60, before.zoom);
            EXPECT_NEAR(view->camera().zoom, target.zoom, 1e-9);
            EXPECT_NEAR(view->camera().origin.x, target.origin.x, 1e-6);
            EXPECT_NEAR(view->camera().origin.y, target.origin.y, 1e-6);
            // Revealing may zoom out to make a rectangle fit, but never zooms in on a small one.
            EXPECT_LE(view->camera().zoom, before.zoom);
        }
        view.reset();
        controller.reset();
    }
}

}  // namespace
}  // namespace tesselwick
