/*
 * Tests what presses, drags, clicks and pinches do to the board. Most tests send mouse events to a
 * real canvas view and then read the drag state, the selection, the item frames and the name of
 * the undo step. The last ones call CanvasGestureHandler directly, with a recording host in place
 * of the view, to see what the handler asks of its surroundings. A gesture runs from press through
 * moves to release: the press chooses a drag state, the moves update it, and the release ends it
 * and leaves the state at none.
 */
#include "App/Model/ControllerFixture.h"
#include "Canvas/CanvasGestureHandler.h"
#include "GestureFixture.h"
#include "Support/CanvasViewTestAccess.h"

namespace tesselwick::testing {

namespace {

// The values stand for positions in the drag variant and are compared with its index(). They must
// keep the order of the variant's alternatives, or the table below checks the wrong states.
enum DragCase { panning, moving, marquee, lasso, creatingRegion, connecting, resizing, resizingColumns, wheel, none };

// A loose card, an open grid group holding a card, a ball and a note.
std::vector<CanvasItem> gestureBoard() {
    CanvasItem note = ControllerFixture::note(5, Rect(0, 400, 200, 180));
    // Group 2 covers x 400 to 1000 and y 0 to 500, and its card 3 covers x 432 to 632 and y 72 to
    // 286. Many points below are chosen from these numbers: (700, 400) is inside the group but off
    // the card, and (500, 150) is on the card.
    return {ControllerFixture::file(1, Rect(0, 0, 200, 214)), ControllerFixture::region(2, Rect(400, 0, 600, 500)),
            ControllerFixture::file(3, Rect(432, 72, 200, 214), ControllerFixture::id(2)),
            GestureFixture::collapsed(4, Rect(1100, 0, 320, 360)), note};
}

}  // namespace

using PointerGestures = GestureFixture;

TEST_F(PointerGestures, EachPressStartsItsGesture) {
    struct Case {
        const char* name;
        CanvasTool tool;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        Point point;
        DragCase expected;
    };
    for (const Case& c : {
             Case{"card", CanvasTool::select, Qt::NoModifier, Qt::LeftButton, {100, 100}, moving},
             Case{"empty space", CanvasTool::select, Qt::NoModifier, Qt::LeftButton, {300, 700}, marquee},
             Case{"empty space with Alt", CanvasTool::select, Qt::AltModifier, Qt::LeftButton, {300, 700}, lasso},
             Case{"inside an unselected open group", CanvasTool::select, Qt::NoModifier, Qt::LeftButton, {700, 400},
                  marquee},
             Case{"a grid group's left edge", CanvasTool::select, Qt::NoModifier, Qt::LeftButton, {402, 300},
                  resizingColumns},
             Case{"a ball", CanvasTool::select, Qt::NoModifier, Qt::LeftButton, {1260, 180}, moving},
             Case{"hand tool", CanvasTool::hand, Qt::NoModifier, Qt::LeftButton, {100, 100}, panning},
             Case{"middle button", CanvasTool::select, Qt::NoModifier, Qt::MiddleButton, {100, 100}, panning},
             Case{"back button", CanvasTool::select, Qt::NoModifier, Qt::BackButton, {100, 100}, panning},
             Case{"lasso tool", CanvasTool::lasso, Qt::NoModifier, Qt::LeftButton, {100, 100}, lasso},
             Case{"region tool", CanvasTool::region, Qt::NoModifier, Qt::LeftButton, {100, 100}, creatingRegion},
             Case{"connector tool on a card", CanvasTool::connector, Qt::NoModifier, Qt::LeftButton, {100, 100},
                  connecting},
             Case{"connector tool on nothing", CanvasTool::connector, Qt::NoModifier, Qt::LeftButton, {300, 700}, none},
             Case{"note tool", CanvasTool::note, Qt::NoModifier, Qt::LeftButton, {300, 700}, none},
         }) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh board and drops its view at the end, so no tool, selection or
        // drag carries over to the next.
        open(gestureBoard());
        controller->tool.set(c.tool);
        press(c.point, c.modifiers, c.button);
        EXPECT_EQ(view->drag().index(), static_cast<std::size_t>(c.expected));
        release(c.point, c.modifiers, c.button);
        EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
        // A pan with the hand tool also sets the flag that tells a space key used for panning from
        // a plain tap.
        if (c.tool == CanvasTool::hand) {
            EXPECT_TRUE(viewPointer().spaceUsedForPan());
        }
        // The note tool acts without a drag and hands back to the select tool, so it serves for
        // one use.
        if (c.tool == CanvasTool::note) {
            EXPECT_EQ(controller->tool.get(), CanvasTool::select);
        }
        view.reset();
    }
}

TEST_F(PointerGestures, AClickBelowTheThresholdIsNoGestureAndNoUndoStep) {
    open(gestureBoard(), Camera({-100, -100}, 0.5));
    press({100, 100});
    moveTo({106, 100});  // 3 screen points at zoom 0.5
    // The press has already chosen a move, but the move has not begun: the item stays put and
    // there is nothing to undo until the pointer has gone far enough.
    EXPECT_FALSE(std::get<Drag::Moving>(view->drag()).began);
    EXPECT_FALSE(viewPointer().lastWorld());
    release({106, 100});
    EXPECT_EQ(item(1).frame, Rect(0, 0, 200, 214));
    EXPECT_FALSE(controller->document().canUndo());
    // The press still counts as a click and selects the card.
    EXPECT_EQ(controller->selection(), IDSet{id(1)});

    // The distance is measured on screen: 6.5 board units at zoom 0.5 are 3.25 points, just past
    // the 3 that did not count. Once begun, the move covers the whole 6.5 and not just the part
    // past the threshold.
    dragAlong({100, 100}, {106.5, 100});
    EXPECT_EQ(item(1).frame.origin, (Point{6.5, 0}));
    EXPECT_EQ(undoName(), "Move");
}

TEST_F(PointerGestures, EveryMoveIsOneNamedUndoStep) {
    open(gestureBoard());
    dragAlong({100, 100}, {150, 130});
    EXPECT_EQ(item(1).frame.origin, (Point{50, 30}));
    EXPECT_EQ(undoName(), "Move");
    click({100, 500}, Qt::ShiftModifier);  // adds the note
    EXPECT_EQ(controller->selection(), (IDSet{id(1), id(5)}));
    // The press lands on card 1, now at (50, 30), which is already selected. Both items therefore
    // move by 100, and one undo takes both back.
    dragAlong({150, 130}, {250, 130});
    EXPECT_EQ(undoName(), "Move Items");
    EXPECT_EQ(item(5).frame.origin, (Point{100, 400}));
    controller->undo();
    EXPECT_EQ(item(1).frame.origin, (Point{50, 30}));
    EXPECT_EQ(item(5).frame.origin, (Point{0, 400}));
    EXPECT_EQ(undoName(), "Move");
}

TEST_F(PointerGestures, ModifierClicksToggleAndOneMemberClickNarrows) {
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        open(gestureBoard());
        controller->setSelection({id(1), id(5)});
        // With a modifier the press itself takes the card out of the selection and starts no drag,
        // so moving on afterwards could not drag the rest.
        press({100, 100}, modifier);
        EXPECT_EQ(controller->selection(), IDSet{id(5)});
        EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
        release({100, 100}, modifier);
        view.reset();
    }
    open(gestureBoard());
    // A plain click on one of several selected items leaves just that one. A drag from the same
    // spot would move them all, as the test above shows, so the press alone cannot decide.
    controller->setSelection({id(1), id(5), id(4)});
    click({100, 100});
    EXPECT_EQ(controller->selection(), IDSet{id(1)});
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(PointerGestures, GroupsAreGrabbedBySelectionHeaderOrBall) {
    open(gestureBoard());
    // A card inside a selected group grabs the group.
    controller->setSelection({id(2)});
    click({500, 150});
    EXPECT_EQ(controller->selection(), IDSet{id(2)});
    // The group moves down by 100 and takes its card along, from (432, 72) to (432, 172), which
    // keeps the card's place inside it.
    dragAlong({500, 150}, {500, 250});
    EXPECT_EQ(item(2).frame.origin, (Point{400, 100}));
    EXPECT_EQ(item(3).frame.origin, (Point{432, 172}));
    controller->undo();
    // The header of an unselected open group selects and moves it.
    controller->setSelection({});
    // The header and the chevron are worked out from the same title space the view uses, so the
    // points follow the real layout. The press goes 60% along the header because the chevron,
    // tested below, toggles the group instead of grabbing it.
    Rect header = ItemLayer::headerRect(item(2), 1, view->titleSpace(item(2)));
    Point onTitle{header.minX() + header.size.width * 0.6, header.midY()};
    press(onTitle);
    EXPECT_EQ(controller->selection(), IDSet{id(2)});
    EXPECT_TRUE(std::holds_alternative<Drag::Moving>(view->drag()));
    release(onTitle);
    // Its chevron only toggles it.
    controller->setSelection({});
    auto chevron = ItemLayer::chevronRect(item(2), 1, view->titleSpace(item(2)));
    ASSERT_TRUE(chevron);
    click(chevron->center());
    EXPECT_TRUE(item(2).isCollapsed);
    EXPECT_EQ(undoName(), "Collapse");
    EXPECT_TRUE(controller->selection().empty());
}

TEST_F(PointerGestures, MarqueeAndLassoSelectWhatTheyEnclose) {
    open(gestureBoard());
    // Crossing the group's frame selects the card in it, not the group.
    dragAlong({380, 50}, {700, 330});
    EXPECT_EQ(controller->selection(), IDSet{id(3)});
    // Releasing clears the outline from the overlay.
    EXPECT_TRUE(overlay()->path().isEmpty());
    // Wholly inside: the group too, and Shift keeps what was selected.
    controller->setSelection({id(5)});
    // This rectangle reaches 20 units beyond the group on each side. The note lies outside it and
    // stays selected because of Shift.
    dragAlong({380, -20}, {1020, 520}, Qt::ShiftModifier);
    EXPECT_EQ(controller->selection(), (IDSet{id(2), id(3), id(5)}));

    // A lasso around the group's centre but not its corner takes only the card.
    controller->setSelection({});
    // The loop runs 20 units inside the left edge of the group, so its centre (700, 250) is
    // enclosed while its top left corner (400, 0) is not. The second loop below passes 10 units
    // outside each edge and takes the group too. The corners are fed in one by one because the
    // lasso follows the path, not just its two ends.
    press({420, 40}, Qt::AltModifier);
    for (Point p : std::vector<Point>{{990, 40}, {990, 490}, {420, 490}}) moveTo(p, Qt::AltModifier);
    EXPECT_FALSE(overlay()->path().isEmpty());
    release({420, 490}, Qt::AltModifier);
    EXPECT_EQ(controller->selection(), IDSet{id(3)});
    press({390, -10}, Qt::AltModifier);
    for (Point p : std::vector<Point>{{1010, -10}, {1010, 510}, {390, 510}}) moveTo(p, Qt::AltModifier);
    release({390, 510}, Qt::AltModifier);
    EXPECT_EQ(controller->selection(), (IDSet{id(2), id(3)}));
    // Selecting is not an edit, so none of this can be undone.
    EXPECT_FALSE(controller->document().canUndo());
}

TEST_F(PointerGestures, ResizingKeepsTheSmallestSizeAndAdoptsEnclosedSiblings) {
    CanvasItem group = region(6, Rect(0, 700, 400, 300));
    CanvasItem note = ControllerFixture::note(7, Rect(300, 1050, 200, 100));
    CanvasItem card = file(8, Rect(0, 0, 200, 214));
    CanvasItem inside = label(9, Rect(20, 760, 100, 30));
    inside.parentID = group.id;  // a label: no grid group, so the corner is a handle
    open({group, note, card, inside});
    controller->setSelection({id(6)});
    // The corner is at (400, 1000) and the press 5 units inside it. That distance is kept during
    // the drag: moving by (205, 205) gives 605 by 505, with the corner still 5 beyond the pointer.
    press({395, 995});
    ASSERT_TRUE(std::holds_alternative<Drag::Resizing>(view->drag()));
    moveTo({600, 1200});
    EXPECT_EQ(item(6).frame, Rect(0, 700, 605, 505));
    release({600, 1200});
    // The note ends at (500, 1150), inside the enlarged frame, so on release it becomes a child of
    // the group. The resize and the new parent form one undo step.
    EXPECT_EQ(item(7).parentID, id(6));
    EXPECT_EQ(undoName(), "Resize Region");
    press({600, 1200});
    // The pointer goes far past the opposite corner. The size stops at 200 by 120 instead of
    // turning negative.
    moveTo({-500, -500});
    release({-500, -500});
    EXPECT_EQ(item(6).frame.size, (Size{200, 120}));
    // The first undo takes back the shrinking, the second the growing along with the adoption of
    // the note.
    controller->undo();
    controller->undo();
    EXPECT_EQ(item(6).frame, group.frame);
    EXPECT_FALSE(item(7).parentID);
}

TEST_F(PointerGestures, ColumnEdgesChangeTheCountOnlyWhenItChanges) {
    // Two columns of 200 with a gap of 20 and margins of 32 make the width 484. A further column
    // takes 220 more.
    std::vector<CanvasItem> items{region(2, Rect(0, 0, 484, 520))};
    for (int i = 0; i < 4; ++i)
        items.push_back(file(10 + i, Rect(32 + (i % 2) * 220.0, 72 + (i / 2) * 234.0, 200, 214), id(2)));
    open(items);
    ASSERT_TRUE(controller->document().isGridRegion(id(2)));
    EXPECT_EQ(BoardDocument::gridColumns(item(2)), 2);
    press({482, 300});
    ASSERT_TRUE(std::holds_alternative<Drag::ResizingColumns>(view->drag()));
    // The edge moves by 78 of the 220 a column needs, so neither the width nor the pending
    // animation may change.
    moveTo({560, 300});  // not a column's worth
    EXPECT_EQ(item(2).frame.size.width, 484);
    EXPECT_FALSE(CanvasViewTestAccess::changeAnimation(*view).isRequested());
    // Now the edge has moved by 238, which is enough for a third column. The change asks for an
    // animation of 0.2 seconds.
    moveTo({720, 300});
    EXPECT_EQ(BoardDocument::gridColumns(item(2)), 3);
    EXPECT_EQ(CanvasViewTestAccess::changeAnimation(*view).duration(), 0.2);
    release({720, 300});
    EXPECT_EQ(undoName(), "Change Columns");
    controller->undo();
    EXPECT_EQ(item(2).frame.size.width, 484);
    // A grid group offers no resize handle.
    controller->setSelection({id(2)});
    // The group is selected and the press lands near its corner, where an ordinary selected group
    // such as the one in the test above would start a resize.
    press({470, 510});
    EXPECT_FALSE(std::holds_alternative<Drag::Resizing>(view->drag()));
    release({470, 510});
}

TEST_F(PointerGestures, DrawnRegionsAndConnectors) {
    open(gestureBoard());
    controller->tool.set(CanvasTool::region);
    // A drag of 30 by 30 makes nothing and 31 by 31 makes a region, so a side must be longer than
    // 30. Either way the tool goes back to select, which is why it is set again before the second
    // drag.
    dragAlong({0, 800}, {30, 830});
    EXPECT_EQ(controller->tool.get(), CanvasTool::select);
    EXPECT_FALSE(controller->document().canUndo());
    controller->tool.set(CanvasTool::region);
    dragAlong({0, 800}, {31, 831});
    EXPECT_EQ(undoName(), "Add Region");
    ASSERT_EQ(controller->selection().size(), 1u);
    const CanvasItem made = *controller->document().find(*controller->selection().begin());
    EXPECT_EQ(made.text, "New Region");
    EXPECT_EQ(made.frame, Rect(0, 800, 31, 31));
    EXPECT_EQ(made.color, canvasColorCycling(5));
    // A new region opens its title for editing at once. The test ends that editing before it goes
    // on to the connector tool.
    EXPECT_EQ(view->editingID(), made.id);
    EXPECT_TRUE(view->textEditor());
    view->endTextEditing();

    // A connector back onto its source makes nothing; onto another item, one "Connect".
    controller->tool.set(CanvasTool::connector);
    // Both ends lie on card 1. The undo name is still that of the region, which shows that no step
    // was added.
    dragAlong({100, 100}, {120, 120});
    EXPECT_EQ(controller->tool.get(), CanvasTool::select);
    EXPECT_EQ(undoName(), "Add Region");
    controller->tool.set(CanvasTool::connector);
    press({100, 100});
    moveTo({100, 450});
    EXPECT_FALSE(overlay()->path().isEmpty());
    release({100, 450});
    EXPECT_EQ(undoName(), "Connect");
    ASSERT_EQ(controller->selection().size(), 1u);
    // The new connector becomes the selection, which is how the test finds it. It stores the ids
    // of the two items, not the points where the drag began and ended.
    const CanvasItem line = *controller->document().find(*controller->selection().begin());
    EXPECT_EQ(line.kind, ItemKind::connector);
    EXPECT_EQ(line.fromID, id(1));
    EXPECT_EQ(line.toID, id(5));
}

TEST_F(PointerGestures, EveryEditKeepsAPendingPreviewFirst) {
    struct Case {
        const char* name;
        std::function<void(GestureFixture&)> gesture;
        bool keeps;
    };
    // A preview holds back saving until it is kept or dropped. Gestures that just select leave it
    // pending; those that edit must keep it first, or the edit would be made on top of an
    // undecided state. For the column edge the press alone is enough, before any movement.
    for (const Case& c : {
             Case{"a click", [](GestureFixture& f) { f.click({100, 100}); }, false},
             Case{"a marquee", [](GestureFixture& f) { f.dragAlong({300, 700}, {350, 750}); }, false},
             Case{"a move", [](GestureFixture& f) { f.dragAlong({100, 100}, {140, 100}); }, true},
             Case{"a column change", [](GestureFixture& f) { f.press({402, 300}); }, true},
             Case{"a region",
                  [](GestureFixture& f) {
                      f.controller->tool.set(CanvasTool::region);
                      f.dragAlong({0, 800}, {100, 900});
                  },
                  true},
             Case{"a new note", [](GestureFixture& f) { f.doubleClick({300, 700}); }, true},
         }) {
        SCOPED_TRACE(c.name);
        open(gestureBoard());
        controller->enterPreview("Preview");
        c.gesture(*this);
        // The two checks go together: when the preview is kept, saving resumes in the same step.
        EXPECT_EQ(controller->organizeState.get().isPreview(), !c.keeps);
        EXPECT_EQ(controller->savesSuspended(), !c.keeps);
        view.reset();
    }
}

TEST_F(PointerGestures, DoubleClicksAreExactlyTheSecondPress) {
    open(gestureBoard());
    // A double click on empty canvas makes a note; a third quick press is a plain press.
    doubleClick({300, 700});
    EXPECT_EQ(undoName(), "Add Sticky Note");
    view->endTextEditing();
    // The quick third press arrives as an ordinary press event, so it starts a marquee and not
    // another note.
    press({300, 700});
    EXPECT_TRUE(std::holds_alternative<Drag::Marquee>(view->drag()));
    release({300, 700});
    // With the hand tool a double click only pans.
    std::string before = undoName();
    controller->tool.set(CanvasTool::hand);
    click({300, 700});
    // Sent by hand after a click to give Qt's own order of press, release, double click. The hand
    // tool treats the double click like a press and starts a pan.
    mouse(QEvent::MouseButtonDblClick, at({300, 700}), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(std::holds_alternative<Drag::Panning>(view->drag()));
    release({300, 700});
    EXPECT_EQ(undoName(), before);
    EXPECT_FALSE(view->textEditor());
}

TEST_F(PointerGestures, PanningFollowsThePointer) {
    open(gestureBoard());
    controller->tool.set(CanvasTool::hand);
    press({100, 100});
    Point start = at({100, 100});
    // Moves are given in view points here, because a pan shifts the board under the pointer and a
    // board point would no longer mean the same place. The pointer goes 40 right and 20 up, so the
    // origin goes 40 left and 20 down, from (-100, -100) to (-140, -80).
    mouse(QEvent::MouseMove, {start.x + 40, start.y - 20}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->camera().origin, (Point{-140, -80}));
    // The pan is also written to the board record, so the stored camera matches the one on screen.
    EXPECT_EQ(controller->record.get().camera, view->camera());
    mouse(QEvent::MouseButtonRelease, {start.x + 40, start.y - 20}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
}

TEST_F(PointerGestures, ConnectorsArePickedOnlyWhereNothingElseIs) {
    CanvasItem line;
    line.id = id(20);
    line.kind = ItemKind::connector;
    // The line runs from card 1 to card 7 along x 100. On the way it passes the note down to y 580
    // and card 6 from y 1000 to 1214, so (100, 800) touches the line alone and (100, 1100) has the
    // card on it.
    line.fromID = id(1);
    line.toID = id(7);
    std::vector<CanvasItem> items = gestureBoard();
    items.push_back(file(6, Rect(0, 1000, 200, 214)));
    items.push_back(file(7, Rect(0, 1600, 200, 214)));
    items.push_back(line);
    open(items);
    // Over empty canvas the line is picked; Shift toggles it.
    click({100, 800});
    EXPECT_EQ(controller->selection(), IDSet{id(20)});
    EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
    click({100, 800}, Qt::ShiftModifier);
    EXPECT_TRUE(controller->selection().empty());
    // Where it crosses a card, the card wins; a marquee never takes it.
    click({100, 1100});
    EXPECT_EQ(controller->selection(), IDSet{id(6)});
    // The rectangle covers card 6 and a stretch of the line, yet just the card is selected.
    dragAlong({-50, 700}, {250, 1300});
    EXPECT_EQ(controller->selection(), IDSet{id(6)});
}

// The handler over a real controller with no canvas view: the host records what it is asked.
class CanvasGestureHandlerHostTest : public ::testing::Test, public ControllerFixture {
public:
    // Stands in for the canvas view. It answers the handler's questions with fixed values or from
    // its own fields, and records the calls the tests look at. Headers, column edges and
    // connectors are reported as absent, so a press here meets just items and empty canvas. The
    // controller must be set before the first event, since the handler reaches the board through
    // it.
    struct RecordingHost : CanvasGestureHost {
        std::shared_ptr<BoardController> controller;
        Camera view{{0, 0}, 1};
        std::vector<Camera> cameras;
        int presses = 0;
        int gesturesEnded = 0;
        bool panned = false;
        std::vector<Qt::CursorShape> cursors;
        std::vector<bool> overlays;  // whether each outline shown had a path
        std::optional<Point> pointer;
        bool pinchGroups = true;

        std::shared_ptr<BoardController> board() const override { return controller; }
        const Camera& camera() const override { return view; }
        // The new camera is stored as well as logged, so the handler's next call to camera() sees
        // its own pan or zoom.
        void setCamera(const Camera& camera, bool) override {
            view = camera;
            cameras.push_back(camera);
        }
        // Jumps straight to the target, so no clock is needed, and the move is logged like any
        // other.
        void animateCamera(const Camera& target) override { setCamera(target, true); }
        void zoomToFit() override {}
        Rect usableViewport() const override { return Rect(0, 0, 1280, 800); }
        Size viewSize() const override { return {1280, 800}; }
        void pressed() override { ++presses; }
        bool spaceHeld() const override { return false; }
        void setSpaceUsedForPan(bool used) override { panned = used; }
        void setCursorShape(Qt::CursorShape shape) override { cursors.push_back(shape); }
        void beginEditingText(const UUID&) override {}
        void endTextEditing() override {}
        void createTextItem(ItemKind, Point) override {}
        void handleDoubleClick(Point) override {}
        std::optional<CanvasItem> regionHeader(Point) const override { return std::nullopt; }
        std::optional<CanvasColumnEdge> columnEdge(Point) const override { return std::nullopt; }
        std::optional<UUID> connector(Point) const override { return std::nullopt; }
        TitleSpace titleSpace(const CanvasItem& group) const override {
            return TitleSpaces::titleSpace(&controller->document(), group, view.zoom);
        }
        void animateNextChange(double) override {}
        void cancelNextAnimation() override {}
        void setCarried(const IDSet&) override {}
        void beginFileDrag(const IDSet&, Point) override {}
        ActionWheelPort* wheel() const override { return nullptr; }
        void setWheelAlternate(bool, Point) override {}
        void overviewGestureEnded() override { ++gesturesEnded; }
        // Notes just whether there was an outline; an empty path is how the handler takes the
        // outline away.
        void showOverlay(const LayerPath& path) override { overlays.push_back(!path.isEmpty()); }
        void pointerAt(Point world) override { pointer = world; }
        bool pinchGroupsEnabled() const override { return pinchGroups; }
    };

    RecordingHost host;
    // The handler is built on the host, so the host has to be declared first: members are created
    // in this order and destroyed in reverse, which keeps the host alive as long as the handler.
    CanvasGestureHandler gestures{host};

    void SetUp() override {
        seed({file(1, Rect(0, 0, 200, 214)), note(2, Rect(600, 600, 200, 180))});
        host.controller = openBoard(false);
    }
    // At zoom 1 from the origin, view and board points are the same.
    static CanvasGestureHandler::PointerEvent at(Point p) { return {p, p}; }
    // The id must be on the board, because the result of the lookup is used without a check.
    Rect frame(int n) const { return host.controller->document().find(id(n))->frame; }
};

TEST_F(CanvasGestureHandlerHostTest, TheHandToolPansTheCameraAndSetsTheCursors) {
    host.controller->chooseTool(CanvasTool::hand);
    gestures.mouseDown(at({100, 100}), 1);
    EXPECT_EQ(host.presses, 1);
    EXPECT_TRUE(host.panned);
    gestures.mouseDragged(at({130, 90}));
    ASSERT_EQ(host.cameras.size(), 1u);
    // Dragging by (30, -10) at zoom 1 moves the origin the opposite way, to (-30, 10), in a single
    // camera change.
    EXPECT_EQ(host.cameras.back().origin, Point(-30, 10));
    EXPECT_EQ(host.pointer, Point(130, 90));
    gestures.mouseUp(at({130, 90}));
    // The closed hand is set by the press and the arrow by the release. The lists must match in
    // full, so a further cursor change in between would fail.
    EXPECT_EQ(host.cursors, (std::vector<Qt::CursorShape>{Qt::ClosedHandCursor, Qt::ArrowCursor}));
    EXPECT_EQ(host.gesturesEnded, 1);
    EXPECT_TRUE(std::holds_alternative<Drag::None>(gestures.drag()));
}

TEST_F(CanvasGestureHandlerHostTest, AMarqueeSelectsWhatItSpansAndItsOutlineGoesOnRelease) {
    gestures.mouseDown(at({-50, -50}), 1);
    ASSERT_TRUE(std::holds_alternative<Drag::Marquee>(gestures.drag()));
    gestures.mouseDragged(at({300, 300}));
    // The selection follows during the drag, before the release. Card 1 ends at (200, 214), inside
    // the rectangle; the note at (600, 600) is outside.
    EXPECT_EQ(host.controller->selection(), IDSet{id(1)});
    gestures.mouseUp(at({300, 300}));
    // One entry for the move, which shows an outline, and one for the release, which clears it.
    // The press on its own shows nothing.
    EXPECT_EQ(host.overlays, (std::vector<bool>{true, false}));
}

TEST_F(CanvasGestureHandlerHostTest, AnAbandonedMoveIsUndoneAndAnAbandonedPinchForgotten) {
    const Rect before = frame(1);
    gestures.mouseDown(at({100, 100}), 1);
    gestures.mouseDragged(at({200, 150}));
    ASSERT_TRUE(std::get<Drag::Moving>(gestures.drag()).began);
    // The board changes while the drag goes on, so giving up a move has to put the old frame back
    // and not merely forget the drag.
    EXPECT_EQ(frame(1).origin, Point(100, 50));
    gestures.abandon();
    EXPECT_EQ(frame(1), before);
    EXPECT_TRUE(std::holds_alternative<Drag::None>(gestures.drag()));

    // With pinching of groups turned off, the gesture can be nothing but a zoom of the camera.
    host.pinchGroups = false;
    gestures.magnify(0, Qt::BeginNativeGesture, {640, 400});
    // The amount is added to 1 and multiplied with the zoom: 1 * (1 + 0.5) = 1.5. The begin event
    // before it opens the pinch with an amount of 0.
    gestures.magnify(0.5, Qt::ZoomNativeGesture, {640, 400});
    ASSERT_TRUE(gestures.pinch());
    EXPECT_TRUE(std::holds_alternative<CanvasGestureHandler::PinchZooming>(*gestures.pinch()));
    EXPECT_DOUBLE_EQ(host.view.zoom, 1.5);
    gestures.abandon();
    EXPECT_FALSE(gestures.pinch());
}

}  // namespace tesselwick::testing
