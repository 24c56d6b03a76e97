/*
 * Drives the file wheel with synthetic mouse and key events and checks when it opens, what it
 * offers and what letting go does. The usual path is openWithShelf, which puts the cards on a
 * board, then shiftDrag, which selects, presses and moves with Shift held on the last step. If the
 * dragged items have actions, the wheel replaces the ordinary move, and a release runs the hovered
 * segment or nothing. The media engine setting must be in place before the drag. Tests that loop
 * over several boards reset the view before opening the next one.
 */
#include <QGraphicsOpacityEffect>

#include "BallsFixture.h"
#include "Canvas/Balls/BallLayer.h"
#include "Layout/WheelPlacement.h"
#include "WheelFixture.h"

namespace tesselwick::testing {

using WheelCanvas = WheelFixture;

namespace {

// The two cards are 100 points apart, so the usual grab at (100, 100) lands on the first one
// alone.
const Rect kFirst(0, 0, 200, 214);
const Rect kSecond(300, 0, 200, 214);

}  // namespace

TEST_F(WheelCanvas, OpensOnlyForFilesWithActionsOrOneGroup) {
    struct Row {
        const char* name;
        std::vector<CanvasItem> items;
        IDSet dragged;
        Point grab;
        std::optional<std::string> centreTitle;  // none: no wheel, the cards go on moving
        std::function<void(WheelCanvas&)> before;
    };
    CanvasItem untitled = region(20, Rect(600, 0, 400, 300));
    // With no text on the region, the centre title falls back to "Untitled".
    untitled.text.reset();
    // In the row with a loose card, card 1 counts through its parent, group 10, and card 2 counts
    // because it is dragged itself, which makes 2 files. A second group in the drag rules the
    // wheel out.
    const std::vector<Row> rows{
        {"one image", {card(1, kJPEG, kFirst)}, {id(1)}, {100, 100}, "photo.jpg", {}},
        {"two images", {card(1, kJPEG, kFirst), card(2, kPNG, kSecond)}, {id(1), id(2)}, {100, 100}, "2 files", {}},
        {"a file of no known kind offers nothing", {card(1, kOther, kFirst)}, {id(1)}, {100, 100}, std::nullopt,
         {}},
        {"a video without the media engine", {card(1, kVideo, kFirst)}, {id(1)}, {100, 100}, std::nullopt,
         [](WheelCanvas& t) { t.viewSettings().setMediaEngineAvailable([] { return false; }); }},
        {"a video with it", {card(1, kVideo, kFirst)}, {id(1)}, {100, 100}, "clip.mp4",
         [](WheelCanvas& t) { t.viewSettings().setMediaEngineAvailable([] { return true; }); }},
        {"a label alone", {label(1, kFirst)}, {id(1)}, {50, 20}, std::nullopt, {}},
        {"a group with a loose card",
         {region(10, Rect(0, 300, 500, 300)), card(1, kJPEG, Rect(20, 350, 200, 214), id(10)),
          card(2, kPNG, Rect(600, 0, 200, 214))},
         {id(10), id(2)}, {700, 100}, "Group 10 · 2 files", {}},
        {"two groups",
         {region(10, Rect(0, 300, 300, 300)), region(11, Rect(400, 300, 300, 300)), card(1, kJPEG, kFirst)},
         {id(10), id(11), id(1)}, {100, 100}, std::nullopt, {}},
        {"an empty group", {region(10, Rect(0, 300, 300, 300))}, {id(10)}, {150, 450}, "Group 10 · 0 files", {}},
        {"an untitled group", {untitled}, {id(20)}, {800, 150}, "Untitled · 0 files", {}},
        {"while a conversion runs", {card(1, kJPEG, kFirst)}, {id(1)}, {100, 100}, std::nullopt,
         [](WheelCanvas& t) { t.controller->toolJob.set(BoardController::ToolJob{"Busy", 0, nullptr}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        // The checks below compare the whole list of steps, so those left by the row before must
        // not linger.
        guide->steps.clear();
        openWithShelf(row.items);
        // Runs after the board is opened and before the drag, so that the running job or the
        // engine setting is in place when the wheel might open.
        if (row.before) row.before(*this);
        std::map<UUID, Rect> start;
        for (const UUID& moved : row.dragged) start[moved] = controller->document().find(moved)->frame;
        shiftDrag(row.dragged, row.grab);
        if (!row.centreTitle) {
            EXPECT_EQ(wheel(), nullptr);
            ASSERT_TRUE(std::holds_alternative<Drag::Moving>(view->drag()));
            // shiftDrag makes two moves of 20 points. Without a wheel the second one, with Shift
            // held, still moves the items, so they end up 40 to the right.
            EXPECT_EQ(controller->document().find(*row.dragged.begin())->frame.origin.x,
                      start.begin()->second.origin.x + 40);
            EXPECT_TRUE(guide->steps.empty());
            releaseView(pointer);
            continue;
        }
        ASSERT_NE(wheel(), nullptr);
        EXPECT_EQ(wheel()->dial->centerTitle, *row.centreTitle);
        ASSERT_TRUE(std::holds_alternative<Drag::Wheel>(view->drag()));
        EXPECT_EQ(std::get<Drag::Wheel>(view->drag()).ids, row.dragged);
        // The first step of the drag, without Shift, begins an ordinary move. Opening the wheel
        // must put each dragged item back in its starting frame and leave no gesture open on the
        // document.
        for (const auto& [moved, frame] : start) EXPECT_EQ(controller->document().find(moved)->frame, frame);
        EXPECT_FALSE(controller->document().isInGesture());
        EXPECT_EQ(guide->steps, std::vector<GuideStep>{GuideStep::convert});
        releaseView(pointer);
        EXPECT_EQ(wheel(), nullptr);
    }
}

TEST_F(WheelCanvas, ShiftBeforeTheThresholdWaitsForTheMove) {
    openWithShelf({card(1, kJPEG, kFirst)});
    controller->setSelection({id(1)});
    press({100, 100});
    // One point is too short to begin a move, so Shift has nothing to turn into a wheel yet,
    // neither as a flag on the mouse event nor as a key press.
    moveView(at({101, 100}), Qt::ShiftModifier);
    EXPECT_EQ(wheel(), nullptr);
    key(Qt::Key_Shift, true, Qt::ShiftModifier);
    EXPECT_EQ(wheel(), nullptr);  // the move has not begun
    moveView(at({140, 100}), Qt::ShiftModifier);
    ASSERT_NE(wheel(), nullptr);
    EXPECT_EQ(item(1).frame, kFirst);
}

TEST_F(WheelCanvas, ShiftPressedMidMoveOpensAndItsReleaseClosesWithoutRunning) {
    openWithShelf({card(1, kJPEG, kFirst)});
    viewSettings().setMediaEngineAvailable([] { return true; });
    controller->setSelection({id(1)});
    press({100, 100});
    moveView(at({140, 100}), Qt::NoModifier);
    EXPECT_EQ(item(1).frame.origin, (Point{40, 0}));
    key(Qt::Key_Shift, true, Qt::ShiftModifier);
    ASSERT_NE(wheel(), nullptr);
    // The card had already moved 40 points; the wheel takes over the drag and returns it to where
    // it began.
    EXPECT_EQ(item(1).frame, kFirst);
    // A segment is hovered first, so that the missing job at the end shows that releasing Shift
    // drops the action rather than that there was none to run.
    moveView(onDial(segmentMiddle(0, static_cast<int>(wheel()->dial->items.size()))), Qt::ShiftModifier);
    EXPECT_EQ(wheel()->dial->hovered, 0);
    key(Qt::Key_Shift, false, Qt::NoModifier);
    EXPECT_EQ(wheel(), nullptr);
    EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
    // The mouse button is still down after the wheel has closed. Letting it go must neither start
    // the action nor move the card.
    releaseView(pointer, Qt::NoModifier);
    EXPECT_FALSE(controller->toolJob.get());
    EXPECT_EQ(item(1).frame, kFirst);
}

TEST_F(WheelCanvas, AltSwitchesAFileWheelAndLeavesAGroupWheel) {
    openWithShelf({card(1, kJPEG, kFirst), region(10, Rect(0, 300, 500, 300)),
                   card(2, kPNG, Rect(20, 350, 200, 214), id(10))});
    viewSettings().setMediaEngineAvailable([] { return true; });
    shiftDrag({id(1)}, {100, 100});
    ASSERT_NE(wheel(), nullptr);
    const auto formats = wheelTitles();
    EXPECT_EQ(wheel()->hint->text(), "Drop to convert · Hold Alt for tools");
    // The same dial point can belong to another segment once the count changes. With 4 formats the
    // middle of segment 1 is (295, 180); with 8 tools that point is the middle of segment 2. So
    // the check after the switch asks the ring for the index and does not assume 1.
    moveView(onDial(segmentMiddle(1, static_cast<int>(formats.size()))), Qt::ShiftModifier);
    EXPECT_EQ(wheel()->dial->hovered, 1);
    key(Qt::Key_Alt, true, Qt::ShiftModifier | Qt::AltModifier);
    const auto tools = wheelTitles();
    EXPECT_NE(tools, formats);
    EXPECT_FALSE(wheel()->dial->items.front().symbol == std::nullopt);
    EXPECT_EQ(wheel()->hint->text(), "Drop to edit · Release Alt for formats");
    // Cleared, then lit again under the pointer (segment 1 of the new count, if the pointer is on it).
    EXPECT_EQ(wheel()->dial->hovered,
              wheel()->dial->ring.index({segmentMiddle(1, static_cast<int>(formats.size())).x(),
                                             segmentMiddle(1, static_cast<int>(formats.size())).y()},
                                            static_cast<int>(tools.size())));
    key(Qt::Key_Alt, false, Qt::ShiftModifier);
    EXPECT_EQ(wheelTitles(), formats);
    EXPECT_EQ(formats.front().find("Convert"), std::string::npos);  // formats are text-only segments
    EXPECT_FALSE(wheel()->dial->items.front().symbol);
    // (180, 180) is the centre of the dial, inside the hole, so the release closes the wheel
    // without starting a job.
    moveView(onDial({180, 180}), Qt::ShiftModifier);
    releaseView(pointer);
    EXPECT_FALSE(controller->toolJob.get());

    // The grab is inside the group's frame but clear of its card 2, which spans x from 20 to 220.
    shiftDrag({id(10)}, {400, 500});
    ASSERT_NE(wheel(), nullptr);
    const auto entries = wheelTitles();
    EXPECT_EQ(wheel()->hint->text(), "Drop on an action");
    // A group wheel has one set of entries, so Alt must change neither the titles nor the hint.
    key(Qt::Key_Alt, true, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(wheelTitles(), entries);
    EXPECT_EQ(wheel()->hint->text(), "Drop on an action");
    moveView(onDial({180, 180}), Qt::ShiftModifier);
    releaseView(pointer);
}

// The Alt key as X11 delivers it: the press carries the state from before it,
// and with Shift held the keymap gives the key its Meta symbol.
TEST_F(WheelCanvas, TheAltKeyAsX11DeliversItSwitchesToTools) {
    struct Row {
        const char* name;
        Qt::Key key;
        // Flags sent with the key press. Alt is missing from them in both rows, so the switch to
        // tools has to come from the key itself.
        Qt::KeyboardModifiers pressed;
        // Flags sent with the key release. They still include Alt, so going by them alone would
        // leave the tools showing.
        Qt::KeyboardModifiers released;
    };
    const std::vector<Row> rows{
        {"Alt without its own flag", Qt::Key_Alt, Qt::ShiftModifier, Qt::ShiftModifier | Qt::AltModifier},
        {"Alt as Meta under Shift", Qt::Key_Meta, Qt::ShiftModifier, Qt::ShiftModifier | Qt::AltModifier},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        openWithShelf({card(1, kJPEG, kFirst)});
        viewSettings().setMediaEngineAvailable([] { return true; });
        shiftDrag({id(1)}, {100, 100});
        ASSERT_NE(wheel(), nullptr);
        const auto formats = wheelTitles();
        key(row.key, true, row.pressed);
        EXPECT_NE(wheelTitles(), formats);
        EXPECT_EQ(wheel()->hint->text(), "Drop to edit · Release Alt for formats");
        key(row.key, false, row.released);
        EXPECT_EQ(wheelTitles(), formats);
        ASSERT_NE(wheel(), nullptr) << "Shift is still held";
        moveView(onDial({180, 180}), Qt::ShiftModifier);
        releaseView(pointer);
        EXPECT_FALSE(controller->toolJob.get());
    }
}

TEST_F(WheelCanvas, ReleaseRunsTheHoveredSegmentOnlyOnASegment) {
    struct Row {
        const char* name;
        QPointF dialPoint;  // in the dial; nullopt-like rows use the hole, the outside and a gap
        bool runs;
    };
    const std::vector<Row> rows{
        {"segment 0", segmentMiddle(0, 1), true},
        {"the hole", {180, 180}, false},
        {"outside the ring", {180, 350}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view.reset();
        openWithShelf({card(1, kJPEG, kFirst)});
        viewSettings().setMediaEngineAvailable([] { return true; });
        shiftDrag({id(1)}, {100, 100});
        ASSERT_NE(wheel(), nullptr);
        // Read before the release, because wheel() is null afterwards.
        const std::string first = wheel()->dial->items.front().title;
        const int count = static_cast<int>(wheel()->dial->items.size());
        // The number of segments is known only once the wheel is open, so the row that runs takes
        // its point from the real count.
        QPointF point = row.runs ? segmentMiddle(0, count) : row.dialPoint;
        moveView(onDial(point), Qt::ShiftModifier);
        releaseView(pointer);
        EXPECT_EQ(wheel(), nullptr);
        EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
        // An assertion, because the title check below reads the job and needs it to exist.
        ASSERT_EQ(controller->toolJob.get().has_value(), row.runs);
        if (row.runs) {
            EXPECT_EQ(controller->toolJob.get()->title, first);
        }
        // Cancels the job that segment 0 started, so that it does not run on into the next row. A
        // job may have no control, as the "Busy" one above shows.
        if (auto job = controller->toolJob.get(); job && job->control) job->control->cancel();
    }
    // The gap between two segments.
    view.reset();
    openWithShelf({card(1, kJPEG, kFirst)});
    viewSettings().setMediaEngineAvailable([] { return true; });
    shiftDrag({id(1)}, {100, 100});
    ASSERT_NE(wheel(), nullptr);
    const int count = static_cast<int>(wheel()->dial->items.size());
    // Segment 0 is centred on the top of the dial, at -90°, so its edge lies half a segment
    // further on. With 6 segments that is -60°, which puts the point at about (237.5, 80.4).
    const double boundary = -M_PI / 2 + M_PI / count;
    moveView(onDial({180 + 115 * std::cos(boundary), 180 + 115 * std::sin(boundary)}), Qt::ShiftModifier);
    EXPECT_EQ(wheel()->dial->hovered, std::nullopt);
    releaseView(pointer);
    EXPECT_FALSE(controller->toolJob.get());
}

TEST_F(WheelCanvas, PanelSitsBesideItsAnchorAndTheGhostTrailsThePointer) {
    openWithShelf({card(1, kJPEG, kFirst), card(2, kPNG, Rect(0, 300, 100, 300))});
    viewSettings().setMediaEngineAvailable([] { return true; });
    // The two cards differ in shape, so the ghost is checked at two aspect ratios.
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const Rect frame = item(n).frame;
        shiftDrag({id(n)}, frame.center());
        ASSERT_NE(wheel(), nullptr);
        const QRect panel = wheel()->geometry();
        EXPECT_EQ(panel.size(), QSize(360, 382));
        const Rect anchor = view->camera().toView(frame);
        EXPECT_FALSE(QRectF(panel).intersects(QRectF(anchor.minX(), anchor.minY(), anchor.width(), anchor.height())));
        EXPECT_EQ(panel.left(), static_cast<int>(anchor.maxX() + 12));  // room on the right
        // A margin of 8 points inside the 1280 × 800 view: x from 8 to 1272 and y from 8 to 792.
        EXPECT_TRUE(QRect(8, 8, 1280 - 16, 800 - 16).contains(panel));
        EXPECT_TRUE(wheel()->isVisible());

        // The ghost: 120 wide for a wide card, at least 60 for a tall one.
        const Layer::Ref ghost = view->wheelGhost();
        ASSERT_TRUE(ghost);
        // Card 1 has 200 / 214 ≈ 0.93, which gives a ghost of about 112 × 120. Card 2 has 100 /
        // 300 ≈ 0.33, so the floor of 0.5 sets its width to 60, while the height still divides by
        // 0.33 and comes to 180.
        const double aspect = frame.width() / frame.height();
        const double width = aspect >= 1 ? 120 : 120 * std::max(aspect, 0.5);
        EXPECT_DOUBLE_EQ(ghost->bounds().width(), width);
        EXPECT_DOUBLE_EQ(ghost->bounds().height(), width / std::max(aspect, 0.3));
        EXPECT_EQ(ghost->superlayer(), view->rootLayer().get());
        EXPECT_EQ(ghost->actions(), BallLayer::noActions());
        EXPECT_DOUBLE_EQ(ghost->opacity(), 0.92);
        EXPECT_DOUBLE_EQ(ghost->zPosition(), 10'000'000);
        EXPECT_DOUBLE_EQ(ghost->cornerRadius(), 8);
        EXPECT_DOUBLE_EQ(ghost->borderWidth(), 1);
        EXPECT_FALSE(ghost->contents().isNull());
        const Point next{pointer.x + 30, pointer.y + 10};
        moveView(next, Qt::ShiftModifier);
        // The position depends on the pointer and the ghost's size alone. For card 2, at 60 × 180,
        // it is the pointer less 22 across and less 82 down.
        EXPECT_DOUBLE_EQ(ghost->position().x, next.x - width / 2 + 8);
        EXPECT_DOUBLE_EQ(ghost->position().y, next.y - ghost->bounds().height() / 2 + 8);
        releaseView(pointer);
        EXPECT_EQ(view->wheelGhost(), nullptr);
        // `ghost` still refers to the layer, so the test can see that it was taken out of the
        // layer tree as well as dropped by the view.
        EXPECT_EQ(ghost->superlayer(), nullptr);
    }
}

TEST_F(WheelCanvas, TheWheelFadesUnlessMotionIsReduced) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        view.reset();
        canvasWorkspace = reduced ? std::make_shared<MotionlessWorkspace>() : nullptr;
        openWithShelf({card(1, kJPEG, kFirst)});
        viewSettings().setMediaEngineAvailable([] { return true; });
        shiftDrag({id(1)}, {100, 100});
        // A QPointer becomes null when its widget is destroyed, which tells a deleted wheel from
        // one that the view has merely let go of.
        QPointer<FileWheelView> opened = wheel();
        ASSERT_TRUE(opened);
        auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(opened->graphicsEffect());
        ASSERT_TRUE(effect);
        // With motion the wheel starts invisible and is opaque after the loop advances by 0.2;
        // with reduced motion it is opaque from the start.
        EXPECT_DOUBLE_EQ(effect->opacity(), reduced ? 1 : 0);
        loop->advance(0.2);
        EXPECT_DOUBLE_EQ(effect->opacity(), 1);
        releaseView(pointer);
        EXPECT_EQ(wheel(), nullptr);
        // The view forgets the wheel at once in both rounds. With motion the widget itself must
        // outlive the release until its fade ends, so only the reduced round finds it already
        // gone.
        EXPECT_EQ(opened.isNull(), reduced);  // still fading out
        loop->advance(0.2);
        EXPECT_TRUE(opened.isNull());
    }
}

}  // namespace tesselwick::testing
