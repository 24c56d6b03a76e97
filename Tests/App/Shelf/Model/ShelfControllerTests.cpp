/*
 * Drives a ShelfController through showing, hiding, peeking, URL commands, tray clicks and
 * docking, and checks what reaches a fake window. A test calls the controller or fires a press by
 * hand, advances a virtual loop so that fades complete, then compares the recorded call strings
 * exactly. The fixture's window pointer stays null until the controller builds its panel, so a
 * test must show the Shelf or install the status item before using it. The table-driven classes
 * reuse the same fixture for URLs, the toggle guard and docking.
 */
#include <gtest/gtest.h>

#include "App/Model/ControllerFixture.h"
#include "ShelfFakes.h"
#include "Shelf/Model/ShelfTexts.h"

namespace tesselwick {
namespace {

using testing::FakeShelfWindow;
using testing::ShelfFixture;
using Calls = std::vector<std::string>;
using Scope = EventMonitors::Scope;
using Events = EventMonitors::Events;

class ShelfControllerTest : public ::testing::Test, protected ShelfFixture {
protected:
    // Initialized after the ShelfFixture base, so the loop, screens and monitors already exist. It
    // is also released before that base, whose members the service callbacks reach through a
    // captured this.
    std::shared_ptr<ShelfController> shelf = makeShelf();

    // Shown and settled, with the calls so far forgotten.
    void showSettled(bool peek = false) {
        shelf->show(peek);
        // One second outlasts both the 0.24 slide and the 0.2 fade, so nothing left over from the
        // show can add calls after the clear.
        loop->advance(1);
        window->calls.clear();
    }
};

TEST_F(ShelfControllerTest, CreationMakesNoPanelStatusItemOrMonitor) {
    EXPECT_EQ(windowsMade, 0);
    EXPECT_FALSE(shelf->hasStatusItem());
    EXPECT_EQ(monitors->added, 0);
    EXPECT_FALSE(shelf->isVisible());
}

TEST_F(ShelfControllerTest, StatusItemAndPanelAreMadeOnceAndWithoutATrayHostOnlyThePanel) {
    shelf->installStatusItem();
    shelf->installStatusItem();
    EXPECT_TRUE(shelf->hasStatusItem());
    EXPECT_EQ(windowsMade, 1);

    // From here the status item factory returns null. The window count runs on across both
    // controllers, hence 2 below, and the fixture's window pointer moves to the newer panel.
    hasTray = false;
    auto trayless = makeShelf();
    trayless->installStatusItem();
    trayless->installStatusItem();
    EXPECT_FALSE(trayless->hasStatusItem());
    EXPECT_EQ(windowsMade, 2) << "one more panel, still built once";
}

// startShown tells a toggle from a show: from a shown start, a URL that toggles ends hidden, while
// one taken as show would stay visible. logged is true in exactly the rows whose URL is acted on.
struct URLRow {
    const char* url;
    bool startShown;
    bool visible;
    bool peeking;
    bool logged;
};

class ShelfURLTest : public ShelfControllerTest, public ::testing::WithParamInterface<URLRow> {};

TEST_P(ShelfURLTest, CommandsByPathAndOtherSchemesOrHostsIgnoredUnlogged) {
    const URLRow& row = GetParam();
    if (row.startShown) showSettled();
    shelf->handle(row.url);
    EXPECT_EQ(shelf->isVisible(), row.visible);
    EXPECT_EQ(shelf->isPeeking(), row.peeking);
    // The table's URLs need no further encoding, so the log repeats them as given; even %73 stays
    // %73.
    if (row.logged) {
        EXPECT_EQ(log->lines, Calls{std::string("Shelf: Shelf URL ") + row.url});
    } else {
        EXPECT_TRUE(log->lines.empty());
    }
}

// Scheme and host must match in exact case and without a port. The path is compared undecoded, so
// /%73how is not /show and toggles a shown Shelf shut, as /show/ does. A query is no part of the
// path, so /peek?x=1 still peeks.
INSTANTIATE_TEST_SUITE_P(
    Table, ShelfURLTest,
    ::testing::Values(URLRow{"tesselwick://shelf/show", false, true, false, true},
                      URLRow{"tesselwick://shelf/peek", false, true, true, true},
                      URLRow{"tesselwick://shelf/hide", true, false, false, true},
                      URLRow{"tesselwick://shelf", false, true, false, true},
                      URLRow{"tesselwick://shelf", true, false, false, true},
                      // A trailing slash, a query, an encoded letter: other paths toggle.
                      URLRow{"tesselwick://shelf/show/", true, false, false, true},
                      URLRow{"tesselwick://shelf/peek?x=1", false, true, true, true},
                      URLRow{"tesselwick://shelf/%73how", true, false, false, true},
                      URLRow{"tesselwick://shelf/other", false, true, false, true},
                      URLRow{"tesselwick://elsewhere/show", false, false, false, false},
                      URLRow{"other://shelf/show", false, false, false, false},
                      URLRow{"Tesselwick://shelf/show", false, false, false, false},
                      URLRow{"tesselwick://Shelf/show", false, false, false, false},
                      URLRow{"tesselwick://shelf:80/show", false, false, false, false},
                      URLRow{"tesselwick:shelf/show", false, false, false, false},
                      URLRow{"shelf/show", false, false, false, false}));

// A raw newline would begin a second log line that looks like a genuine entry. Encoded, it becomes
// %0A, each space %20 and é its two UTF-8 bytes %C3%A9, so the whole text stays on one line.
TEST_F(ShelfControllerTest, TheLogLineCarriesThePercentEncodedURLSoNoLineCanBeForged) {
    shelf->handle("tesselwick://shelf/x\nShelf: Shelf URL forged é");
    EXPECT_EQ(log->lines, Calls{"Shelf: Shelf URL tesselwick://shelf/x%0AShelf:%20Shelf%20URL%20forged%20%C3%A9"});
}

TEST_F(ShelfControllerTest, ShowDocksFadesAndSlidesInAndHideSlidesOutThenOrdersOut) {
    shelf->installStatusItem();
    // Docking traced: x is 1440 - 272 - 6 = 1162, and a panel 300 high centred on pointer y 450
    // starts at 450 - 150 = 300.
    screens->pointerAt = {700, 450};
    window->presented = std::nullopt;  // no on-screen translation yet: from 36
    shelf->show(false);
    // The order counts: the panel has its frame before it comes to the front, and alpha is 0
    // before the fade to 1 starts. The extra parentheses keep the preprocessor from splitting the
    // braced list at its commas.
    EXPECT_EQ(window->calls, (Calls{"frame 1162,300 272x300", "front", "alpha 0",
                                    "slide 36>0 0.24 (0.2,0.9,0.25,1)", "fade 1 0.2"}));
    EXPECT_EQ(guide->steps, std::vector<GuideStep>{GuideStep::shelf});
    // One press monitor per scope: global for presses in other programs, local for those in the
    // app's own windows.
    EXPECT_EQ(monitors->count(Scope::global, Events::presses), 1u);
    EXPECT_EQ(monitors->count(Scope::local, Events::presses), 1u);
    loop->advance(1);
    window->calls.clear();

    // The settled position, from which the hide must start its slide.
    window->presented = 0.0;
    shelf->hide();
    EXPECT_FALSE(shelf->isVisible());
    EXPECT_EQ(window->calls, (Calls{"slide 0>36 0.16 (0.4,0,1,1)", "fade 0 0.16"}));
    EXPECT_EQ(monitors->installed.size(), 0u) << "click monitors only while visible";
    // Just short of the 0.16 fade, so the panel must still be up. The next 0.01 runs the
    // completion, which orders the panel out and then resets the slide; the reverse order would
    // move the panel back while it is still on screen.
    loop->advance(0.15);
    EXPECT_TRUE(window->isOnScreen);
    loop->advance(0.01);
    EXPECT_EQ(window->calls, (Calls{"slide 0>36 0.16 (0.4,0,1,1)", "fade 0 0.16", "out", "reset"}));
    EXPECT_FALSE(window->isOnScreen);
}

TEST_F(ShelfControllerTest, AShowDuringARunningHideKeepsThePanelAndContinuesFromWhereItIs) {
    showSettled();
    shelf->hide();
    // The hide's completion is due at 0.16. The show comes at 0.08 and the clock stops at 0.18,
    // past that completion but before the show's own fade would end at 0.28, so the final reset
    // comes from the hide.
    loop->advance(0.08);
    window->presented = 20.0;
    shelf->show(false);
    loop->advance(0.1);
    EXPECT_TRUE(window->isOnScreen);
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_EQ(std::count(window->calls.begin(), window->calls.end(), "out"), 0);
    EXPECT_NE(std::find(window->calls.begin(), window->calls.end(), "slide 20>0 0.24 (0.2,0.9,0.25,1)"),
              window->calls.end());
    EXPECT_EQ(window->calls.back(), "reset") << "the completion still resets the slide";
}

TEST_F(ShelfControllerTest, ReduceMotionShowsAndHidesAtOnce) {
    // With reduced motion there is neither slide nor fade: alpha goes straight to 1 and hiding
    // orders the panel out within the call. The loop is not advanced in this test, so nothing may
    // depend on a timer.
    accessibility->reduced = true;
    screens->pointerAt = {700, 450};
    shelf->show(false);
    EXPECT_EQ(window->calls, (Calls{"frame 1162,300 272x300", "front", "alpha 1"}));
    window->calls.clear();
    shelf->hide();
    EXPECT_EQ(window->calls, Calls{"out"});
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

TEST_F(ShelfControllerTest, RepeatedShowsAndHidesChangeOnlyWhatTheyMust) {
    shelf->hide();
    EXPECT_EQ(windowsMade, 0) << "hiding builds no panel";

    showSettled(true);
    shelf->show(true);
    EXPECT_TRUE(window->calls.empty()) << "a peek on a visible Shelf changes nothing";
    EXPECT_TRUE(shelf->isPeeking());
    // A full show on a peeking Shelf changes only the peeking state; the panel is already in
    // place.
    shelf->show(false);
    EXPECT_TRUE(window->calls.empty()) << "no new docking, no animation";
    EXPECT_FALSE(shelf->isPeeking());
    // Three: the one in showSettled, then the peek and the show on the visible Shelf.
    EXPECT_EQ(guide->steps.size(), 3u) << "every show records the guide step";

    shelf->hide();
    loop->advance(1);
    window->calls.clear();
    shelf->hide();
    EXPECT_TRUE(window->calls.empty());
}

TEST_F(ShelfControllerTest, ToggleHidesAShownShelfAndTurnsAPeekIntoAShow) {
    shelf->toggle();
    EXPECT_TRUE(shelf->isVisible());
    shelf->toggle();
    // isVisible turns false when the hide starts, not when its fade ends.
    EXPECT_FALSE(shelf->isVisible());
    loop->advance(1);
    shelf->show(true);
    shelf->toggle();
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_FALSE(shelf->isPeeking());
}

// after is the number of seconds between the press that closed the Shelf and the toggle. The table
// brackets the limit: at 0.3 the toggle is still ignored, at 0.4 it shows the Shelf.
struct GuardRow {
    double after;
    bool shows;
};

class ShelfToggleGuardTest : public ShelfControllerTest, public ::testing::WithParamInterface<GuardRow> {};

TEST_P(ShelfToggleGuardTest, AToggleRightAfterAClickElsewhereClosedTheShelfDoesNothing) {
    showSettled();
    pressOutside({100, 100});
    // Must hold before the toggle: if the press had left the Shelf open, the toggle would hide it
    // and the rows expecting false would pass for the wrong reason.
    ASSERT_FALSE(shelf->isVisible());
    loop->advance(GetParam().after);
    shelf->toggle();
    EXPECT_EQ(shelf->isVisible(), GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(Table, ShelfToggleGuardTest,
                         ::testing::Values(GuardRow{0.0, false}, GuardRow{0.3, false}, GuardRow{0.4, true},
                                           GuardRow{2.0, true}));

// No time passes between the closing press, the show and the toggle, so the guard's interval is
// still running. It may hold back only a toggle that would show the Shelf.
TEST_F(ShelfControllerTest, AToggleOfAVisibleShelfIsNeverHeldBack) {
    showSettled();
    pressOutside({100, 100});
    shelf->show(false);
    shelf->toggle();
    EXPECT_FALSE(shelf->isVisible());
}

// The guard reads the loop's monotonic clock: a wall clock set back an hour
// after the click does not keep the Shelf shut.
TEST_F(ShelfControllerTest, TheGuardIgnoresAWallClockSetBack) {
    // Forwards to the fixture's loop, so loop->advance still drives the timers and now(); only
    // date() differs, reading 3600 seconds behind.
    class ClockSetBack final : public MainLoop {
    public:
        explicit ClockSetBack(std::shared_ptr<ManualLoop> inner) : inner_(std::move(inner)) {}
        void post(Task task) override { inner_->post(std::move(task)); }
        TimerID schedule(double seconds, Task task) override { return inner_->schedule(seconds, std::move(task)); }
        void cancel(TimerID id) override { inner_->cancel(id); }
        double now() const override { return inner_->now(); }
        Date date() const override { return Date{inner_->date().secondsSinceReferenceDate - 3600}; }

    private:
        std::shared_ptr<ManualLoop> inner_;
    };
    // The this-> is needed because the new variable already hides the method's name in its own
    // initializer.
    auto services = this->services();
    services.loop = std::make_shared<ClockSetBack>(loop);
    auto shifted = ShelfController::make(services);
    shifted->show(false);
    loop->advance(1);
    pressOutside({100, 100});
    ASSERT_FALSE(shifted->isVisible());
    // Longer than the 0.4 seconds after which the guard table expects a toggle to show.
    loop->advance(0.5);
    shifted->toggle();
    EXPECT_TRUE(shifted->isVisible());
}

TEST_F(ShelfControllerTest, ClickingTheTrayIconWhileShownHidesOnceAndAgainShows) {
    shelf->installStatusItem();
    statusItem->clicked();
    loop->advance(1);
    ASSERT_TRUE(shelf->isVisible());

    // The tray host is another program: its click arrives as a global press first.
    pressOutside({1400, 10});
    statusItem->clicked();
    EXPECT_FALSE(shelf->isVisible()) << "hidden once, not shown again by the same click";

    // The Shelf is hidden and its click monitors are gone, so the next press reaches no handler
    // and does not arm the guard again; the click then shows the Shelf.
    loop->advance(1);
    pressOutside({1400, 10});
    statusItem->clicked();
    EXPECT_TRUE(shelf->isVisible());
}

TEST_F(ShelfControllerTest, AStatusItemWithItsOwnWindowLeavesItsClicksToItsAction) {
    shelf->installStatusItem();
    int button = 0;
    // Any distinct address can stand for a window, as it serves only as an identity.
    statusItem->window = &button;
    showSettled();
    screens->pointerAt = {1400, 10};
    // The press reports the item's own window, so it must not count as a click elsewhere. If it
    // closed the Shelf here, the click that follows would meet the guard instead of hiding.
    monitors->fire(Scope::local, Events::presses, &button);
    EXPECT_TRUE(shelf->isVisible());
    statusItem->clicked();
    EXPECT_FALSE(shelf->isVisible());
    // Shows at once although no time has passed: a hide through the item's action does not arm the
    // guard.
    statusItem->clicked();
    EXPECT_TRUE(shelf->isVisible());
}

TEST_F(ShelfControllerTest, ClicksInsideThePanelOrWhilePinnedOpenLeaveItOpen) {
    showSettled();
    Rect frame = window->frame();
    // A global press carries no window, so its position inside the panel's frame is what keeps the
    // Shelf open.
    pressOutside({frame.midX(), frame.midY()});
    EXPECT_TRUE(shelf->isVisible());
    // The pointer is put far from the panel, so only the window reported by the local press can
    // keep it open.
    screens->pointerAt = {10, 10};
    monitors->fire(Scope::local, Events::presses, window->nativeWindow());
    EXPECT_TRUE(shelf->isVisible()) << "a click in the panel's window";

    shelf->togglePinnedOpen();
    pressOutside({10, 10});
    EXPECT_TRUE(shelf->isVisible());
    monitors->fire(Scope::local, Events::presses, nullptr);
    EXPECT_TRUE(shelf->isVisible());

    // Unpinned again, with the pointer still at 10, 10: now a local press in a foreign window
    // closes the Shelf.
    shelf->togglePinnedOpen();
    int otherWindow = 0;
    monitors->fire(Scope::local, Events::presses, &otherWindow);
    EXPECT_FALSE(shelf->isVisible()) << "a click in another of the app's windows";
}

TEST_F(ShelfControllerTest, KeepingOpenEndsAPeekAndHidingClearsIt) {
    showSettled(true);
    shelf->togglePinnedOpen();
    EXPECT_TRUE(shelf->isPinnedOpen());
    EXPECT_FALSE(shelf->isPeeking());
    EXPECT_TRUE(shelf->isVisible());
    // Were the pinned state to survive the hide, the next show would ignore clicks elsewhere from
    // the start.
    shelf->hide();
    EXPECT_FALSE(shelf->isPinnedOpen());
}

TEST_F(ShelfControllerTest, ARefusedGlobalMonitorIsNotKept) {
    // The fake now returns no handle for the global scope. The controller must not store that as a
    // monitor, and goes on with the local one alone.
    monitors->refuseGlobal = true;
    shelf->show(false);
    EXPECT_EQ(shelf->clickMonitorCount(), 1u);
    EXPECT_EQ(monitors->count(Scope::local, Events::presses), 1u);
}

TEST_F(ShelfControllerTest, ChangesAreReported) {
    // One report each for show, hide and pin. The loop is not advanced, so all three come from the
    // calls themselves and not from a fade's completion.
    int changes = 0;
    auto observation = shelf->observeChanges([&] { ++changes; });
    shelf->show(false);
    shelf->hide();
    shelf->pin({"/tmp"});
    EXPECT_EQ(changes, 3);
}

// --- Docking on y-down screens ---

class ShelfDockingTest : public ShelfControllerTest {
protected:
    testing::ControllerFixture boards;

    // A visible frame 1000 points high below a 50-point bar.
    void useScreenOfVisibleHeight(double height) {
        // The visible part starts at y 50, so a height of 1000 ends at 1050.
        Screens::Screen screen{Rect(0, 0, 1440, height + 50), Rect(0, 50, 1440, height)};
        screens->all = {screen};
        screens->main = screen;
    }
};

TEST_F(ShelfDockingTest, HeightFollowsTheOpenBoardWithinTheScreen) {
    useScreenOfVisibleHeight(1000);
    screens->pointerAt = {700, 550};
    EXPECT_EQ(shelf->dockedFrame(), Rect(1162, 400, 272, 300)) << "no board: wanted 228, at least 300";

    boards.record.sources = {SourceFolder{UUID::random(), "/nowhere/a", std::nullopt, true},
                                         SourceFolder{UUID::random(), "/nowhere/b", std::nullopt, true}};
    std::vector<CanvasItem> groups;
    for (int n = 1; n <= 5; ++n) groups.push_back(testing::ControllerFixture::region(n, Rect(n * 400, 0, 300, 300)));
    boards.seed(groups);
    // The existing shelf picks this up, as its services ask for the current board at each call.
    board = boards.openBoard(false);
    EXPECT_EQ(shelf->rows(), 10);
    // Centred on pointer y 550 with the capped height: 550 - 260 = 290.
    EXPECT_EQ(shelf->dockedFrame(), Rect(1162, 290, 272, 520)) << "wanted 550, at most 520";

    useScreenOfVisibleHeight(400);
    screens->pointerAt = {700, 250};
    EXPECT_EQ(shelf->dockedFrame().height(), 240) << "0.6 of a short screen";
}

// Traced for a panel 300 high on the 1000-point frame: pointer 60 would give 60 - 150 = -90,
// raised to 50 + 8 = 58; pointer 1040 would give 890, lowered to 1050 - 8 - 300 = 742.
struct DockRow {
    double pointerY;
    double visibleHeight;
    double y;
};

class ShelfDockingMarginTest : public ShelfDockingTest, public ::testing::WithParamInterface<DockRow> {};

TEST_P(ShelfDockingMarginTest, MarginsKeepThePanelOnTheVisibleFrameAndTheTopOneWins) {
    useScreenOfVisibleHeight(GetParam().visibleHeight);
    // The pointer is at the screen's right edge, yet x stays at the fixed margin: only y follows
    // the pointer.
    screens->pointerAt = {1439, GetParam().pointerY};
    Rect frame = shelf->dockedFrame();
    EXPECT_DOUBLE_EQ(frame.minY(), GetParam().y);
    EXPECT_DOUBLE_EQ(frame.minX(), 1440 - 272 - 6);
}

INSTANTIATE_TEST_SUITE_P(Table, ShelfDockingMarginTest,
                         ::testing::Values(DockRow{60, 1000, 58},     // near the top: 8 below the visible top
                                           DockRow{1040, 1000, 742},  // near the bottom: 8 above its end
                                           DockRow{550, 1000, 400},   // centred on the pointer
                                           // Too short for both margins: the top one wins.
                                           DockRow{100, 250, 58}));

TEST_F(ShelfDockingTest, ThePointersScreenElseTheMainOneElseTheCurrentFrame) {
    // Two screens side by side with different tops. The right one ends at 1440 + 1920 = 3360, and
    // 278 is the panel's width of 272 plus the margin of 6.
    Screens::Screen left{Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875)};
    Screens::Screen right{Rect(1440, 100, 1920, 1080), Rect(1440, 100, 1920, 1040)};
    screens->all = {left, right};
    screens->main = left;
    screens->pointerAt = {2000, 600};
    EXPECT_EQ(shelf->dockedFrame().minX(), 3360 - 278);
    screens->pointerAt = {5000, 600};
    EXPECT_EQ(shelf->dockedFrame().minX(), 1440 - 278) << "off every screen: the main one";

    screens->main.reset();
    EXPECT_EQ(shelf->dockedFrame(), Rect()) << "no panel: an empty frame";
    // Builds the panel without showing it, so window can be used on the next line.
    shelf->installStatusItem();
    window->currentFrame = Rect(5, 6, 272, 480);
    EXPECT_EQ(shelf->dockedFrame(), Rect(5, 6, 272, 480));
}

}  // namespace
}  // namespace tesselwick
