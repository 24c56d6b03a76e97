/*
 * Drives a shelf controller through pointer moves and a hand-advanced clock to pin down when the
 * screen's right edge opens it as a peek and when the peek tucks away. A move to the edge starts
 * one timer, and a move away from the open panel starts another; both look at the pointer again
 * when they fire. Times are advanced to just below a delay and then onto it, so the tests fix the
 * exact delays: 0.15 s to reveal, 0.05 s with a button held, 0.35 s to leave.
 */
#include <gtest/gtest.h>

#include "ShelfFakes.h"

namespace tesselwick {
namespace {

using testing::ShelfFixture;
using Scope = EventMonitors::Scope;
using Events = EventMonitors::Events;

// One 1440 × 900 screen; the edge reveal on.
class EdgeRevealTest : public ::testing::Test, protected ShelfFixture {
protected:
    // Base classes are built before members, so the fixture's fakes exist by the time makeShelf
    // runs, and the shelf is released before them.
    std::shared_ptr<ShelfController> shelf = makeShelf();
    static constexpr Point kEdge{1439.5, 450};

    void SetUp() override { shelf->setEdgeReveal(true); }

    // Peeking at the edge, settled; returns the panel's frame.
    Rect peek() {
        movePointer(kEdge);
        loop->advance(0.15);
        EXPECT_TRUE(shelf->isPeeking());
        // Lets the reveal finish, so the frame returned is the panel's resting place and not a
        // point on its way in.
        loop->advance(1);
        return window->frame();
    }
};

TEST_F(EdgeRevealTest, SettingItInstallsTwoMoveMonitorsOnceAndOffRemovesThem) {
    EXPECT_EQ(monitors->count(Scope::global, Events::moves), 1u);
    EXPECT_EQ(monitors->count(Scope::local, Events::moves), 1u);
    shelf->setEdgeReveal(true);
    EXPECT_EQ(monitors->installed.size(), 2u) << "nothing counted twice";
    shelf->setEdgeReveal(false);
    EXPECT_TRUE(monitors->installed.empty());
    EXPECT_EQ(shelf->mouseMonitorCount(), 0u);
}

TEST_F(EdgeRevealTest, RestingOnTheEdgeRevealsAPeekAfterTheDelayCountedFromTheFirstMove) {
    movePointer(kEdge);
    loop->advance(0.1);
    movePointer({1440, 460});
    // 0.1 + 0.04 is 0.14 s after the first move, and the next 0.01 reaches 0.15. Had the second
    // move restarted the delay, the reveal would come only at 0.25.
    loop->advance(0.04);
    EXPECT_FALSE(shelf->isVisible());
    loop->advance(0.01);
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_TRUE(shelf->isPeeking());
}

TEST_F(EdgeRevealTest, LeavingTheEdgeInTimeRevealsNothing) {
    movePointer(kEdge);
    loop->advance(0.1);
    movePointer({1400, 450});
    EXPECT_FALSE(shelf->hasEdgeTimer());
    loop->advance(1);
    EXPECT_FALSE(shelf->isVisible());
}

TEST_F(EdgeRevealTest, TheTimerChecksTheEdgeAgainWhenItFires) {
    movePointer(kEdge);
    screens->pointerAt = {700, 450};  // moved away without an event reaching us
    loop->advance(0.15);
    EXPECT_FALSE(shelf->isVisible());
}

TEST_F(EdgeRevealTest, DraggingToTheEdgeRevealsSooner) {
    screens->buttonHeld = true;
    movePointer(kEdge);
    loop->advance(0.05);
    EXPECT_TRUE(shelf->isPeeking());
}

TEST_F(EdgeRevealTest, BandsAndAScreenContinuingToTheRightNeverReveal) {
    // The first two points are at the right edge but 90 points from the top or bottom of the
    // 900-point screen; the third has a good height but lies 3 points short of x = 1440.
    for (Point point : {Point{1439, 90}, Point{1439, 810}, Point{1437, 450}}) {
        movePointer(point);
        EXPECT_FALSE(shelf->hasEdgeTimer()) << point.x << "," << point.y;
    }
    // The new screen begins at x = 1440, where the first one ends, so that side is no longer an
    // outer edge.
    screens->all.push_back({Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080)});
    movePointer({1439, 450});
    EXPECT_FALSE(shelf->hasEdgeTimer());
}

TEST_F(EdgeRevealTest, APeekStaysNearThePanelAndTucksAwayAfterLeavingIt) {
    Rect frame = peek();
    movePointer({frame.minX() - 20, frame.midY()});
    EXPECT_FALSE(shelf->hasLeaveTimer());
    movePointer({frame.minX() - 30, frame.midY()});
    EXPECT_TRUE(shelf->hasLeaveTimer());
    loop->advance(0.3);
    movePointer({frame.minX() - 40, frame.midY()});
    // 0.34 s after the move to 30 points out; the move at 0.3 s must not have restarted the count.
    loop->advance(0.04);
    EXPECT_TRUE(shelf->isVisible()) << "the delay runs from the first move out";
    loop->advance(0.01);
    EXPECT_FALSE(shelf->isVisible());
}

TEST_F(EdgeRevealTest, ComingBackInTimeCancelsTheTuckAway) {
    Rect frame = peek();
    movePointer({frame.minX() - 30, frame.midY()});
    loop->advance(0.2);
    movePointer({frame.midX(), frame.midY()});
    EXPECT_FALSE(shelf->hasLeaveTimer());
    loop->advance(1);
    EXPECT_TRUE(shelf->isVisible());
}

TEST_F(EdgeRevealTest, SlidingAlongTheEdgeBesideThePanelKeepsItOpen) {
    Rect frame = peek();
    // At the screen edge the pointer may be 24 points above or below the panel without leaving it;
    // 40 points is too far.
    movePointer({1440, frame.minY() - 24});
    EXPECT_FALSE(shelf->hasLeaveTimer());
    movePointer({1440, frame.maxY() + 24});
    EXPECT_FALSE(shelf->hasLeaveTimer());
    movePointer({1440, frame.maxY() + 40});
    EXPECT_TRUE(shelf->hasLeaveTimer());
}

TEST_F(EdgeRevealTest, AHeldButtonKeepsItOpenUntilALaterMoveWithoutOne) {
    Rect frame = peek();
    screens->buttonHeld = true;
    movePointer({100, 100});
    EXPECT_FALSE(shelf->hasLeaveTimer());
    loop->advance(1);
    EXPECT_TRUE(shelf->isVisible());
    screens->buttonHeld = false;
    // Letting go of the button starts nothing by itself. This move does, and the 0.35 s count from
    // here.
    movePointer({100, 110});
    loop->advance(0.35);
    EXPECT_FALSE(shelf->isVisible());
    (void)frame;
}

TEST_F(EdgeRevealTest, ATuckAwayThatFindsThePointerBackKeepsThePeek) {
    Rect frame = peek();
    movePointer({100, 100});
    // Set directly, with no move sent, so the leave timer is still pending and has to find the
    // pointer back by itself.
    screens->pointerAt = {frame.midX(), frame.midY()};
    loop->advance(0.35);
    EXPECT_TRUE(shelf->isPeeking());
}

TEST_F(EdgeRevealTest, AShelfShownByACommandNeverTucksAway) {
    shelf->handle("tesselwick://shelf/show");
    movePointer({100, 100});
    loop->advance(1);
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_FALSE(shelf->hasLeaveTimer());
}

TEST_F(EdgeRevealTest, TurningItOffLeavesPendingTimersToFire) {
    movePointer(kEdge);
    shelf->setEdgeReveal(false);
    loop->advance(0.15);
    EXPECT_TRUE(shelf->isPeeking()) << "the pending reveal still fires";
}

}  // namespace
}  // namespace tesselwick
