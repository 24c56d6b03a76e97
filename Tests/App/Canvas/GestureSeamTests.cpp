#include "GestureFixture.h"

namespace tesselwick::testing {

namespace {

// A canvas that records file drags leaving it.
class DragOutCanvas final : public CanvasView {
public:
    using CanvasView::CanvasView;
    std::vector<IDSet> dragged;
    // Takes the place of the real file drag, so the test goes on at once and can read which items
    // would have left.
    void beginFileDrag(const IDSet& ids, Point) override { dragged.push_back(ids); }
};

}  // namespace

using GestureSeams = GestureFixture;

TEST_F(GestureSeams, ShiftMidMoveOpensTheWheelWhichRunsTheChosenActionAfterClosing) {
    open({file(1, Rect(0, 0, 200, 214)), file(2, Rect(300, 0, 200, 214))});
    auto wheel = std::make_shared<FakeWheel>();
    CanvasViewTestAccess::setWheel(*view, wheel);
    press({100, 100});
    moveTo({150, 100});
    EXPECT_EQ(item(1).frame.origin, (Point{50, 0}));
    // Shift turns the running move into the wheel; Alt held with it is what adds "tools" to the
    // logged call.
    moveTo({170, 100}, Qt::ShiftModifier | Qt::AltModifier);
    // The cards are back where they were and no gesture is open.
    EXPECT_EQ(item(1).frame.origin, (Point{0, 0}));
    EXPECT_FALSE(controller->document().isInGesture());
    ASSERT_TRUE(std::holds_alternative<Drag::Wheel>(view->drag()));
    // The wheel is given the card that was pressed, not the other one on the board.
    EXPECT_EQ(std::get<Drag::Wheel>(view->drag()).ids, IDSet{id(1)});
    EXPECT_EQ(guide->steps.size(), 1u);
    moveTo({180, 120}, Qt::ShiftModifier);
    release({180, 120});
    // The action is taken while the wheel is still open and run after it has closed, so it starts
    // with no wheel in the way. The one move after opening gives the "track" and "ghost" pair.
    EXPECT_EQ(wheel->calls, (std::vector<std::string>{"open 1 tools", "track", "ghost", "take", "close", "perform"}));
    EXPECT_FALSE(controller->document().canUndo());
    EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));

    // Released over no segment: it only closes.
    wheel->calls.clear();
    wheel->hovered = false;
    press({100, 100});
    moveTo({150, 100}, Qt::ShiftModifier);
    release({150, 100});
    // Shift came without Alt, so there is no "tools", and no move followed the opening, so nothing
    // was tracked. The count of performed actions is still the 1 from the first round.
    EXPECT_EQ(wheel->calls, (std::vector<std::string>{"open 1", "take", "close"}));
    EXPECT_EQ(wheel->performed, 1);
}

TEST_F(GestureSeams, ADeclinedWheelOrNoWheelLetsTheMoveGoOn) {
    for (bool withWheel : {true, false}) {
        SCOPED_TRACE(withWheel ? "declined" : "no wheel");
        open({file(1, Rect(0, 0, 200, 214))});
        auto wheel = std::make_shared<FakeWheel>();
        wheel->accepts = false;
        CanvasViewTestAccess::setWheel(*view, withWheel ? wheel : nullptr);
        press({100, 100});
        moveTo({150, 100}, Qt::ShiftModifier);
        moveTo({160, 100}, Qt::ShiftModifier);
        release({160, 100}, Qt::ShiftModifier);
        // The move runs on as if Shift were not held: 160 − 100 = 60.
        EXPECT_EQ(item(1).frame.origin, (Point{60, 0}));
        EXPECT_EQ(undoName(), "Move");
        if (withWheel) {
            // A refusal is not remembered: the wheel is asked again at each of the two moves with
            // Shift held.
            EXPECT_EQ(wheel->calls, (std::vector<std::string>{"declined 1", "declined 1"}));
        }
        view.reset();
    }
}

TEST_F(GestureSeams, FileCardsLeavingTheViewBecomeAFileDragNotesMoveOn) {
    // Repeats the steps of the fixture's open, which would make a plain CanvasView in place of the
    // recording one.
    record.camera = Camera({-100, -100}, 1);
    seed({file(1, Rect(0, 0, 200, 214)), note(2, Rect(300, 0, 200, 180))});
    controller = openBoard(false);
    auto canvasView = std::make_unique<DragOutCanvas>(controller, hud, canvasServices());
    // The view owns the canvas under its base type, so this pointer gives access to the record and
    // is valid while the view lives.
    DragOutCanvas* dragOut = canvasView.get();
    view = std::move(canvasView);
    view->resize(1280, 800);
    view->show();

    press({100, 100});
    moveTo({150, 100});
    // 40 points past the view's left edge, which is what turns the move of a file card into a file
    // drag.
    moveToView({-40, 300});
    EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
    EXPECT_EQ(item(1).frame.origin, (Point{0, 0}));
    EXPECT_FALSE(controller->document().isInGesture());
    EXPECT_EQ(dragOut->dragged, std::vector<IDSet>{IDSet{id(1)}});
    // The gesture has already ended, so this late release must change nothing and leave nothing to
    // undo.
    release({-140, 200});
    EXPECT_FALSE(controller->document().canUndo());

    press({400, 100});
    moveTo({450, 100});
    moveToView({-40, 300});
    release({-140, 200});
    // A note has no file to carry, so it follows the pointer outside the view: 300 + (−140 − 400)
    // = −240 and 0 + (200 − 100) = 100.
    EXPECT_EQ(item(2).frame.origin, (Point{-240, 100}));
    EXPECT_EQ(undoName(), "Move");
    EXPECT_EQ(dragOut->dragged.size(), 1u);
}

TEST_F(GestureSeams, ALostReleaseCancelsTheGesture) {
    struct Case {
        const char* name;
        std::function<void(GestureFixture&)> lose;
    };
    // Three ways in which the release can get lost: the view is hidden, its window's activation
    // changes, or it is destroyed in the middle of a drag.
    for (const Case& c : {Case{"hidden", [](GestureFixture& f) { f.view->hide(); }},
                          Case{"deactivated",
                               [](GestureFixture& f) {
                                   QEvent change(QEvent::ActivationChange);
                                   QCoreApplication::sendEvent(f.view.get(), &change);
                               }},
                          Case{"destroyed", [](GestureFixture& f) { f.view.reset(); }}}) {
        SCOPED_TRACE(c.name);
        open({file(1, Rect(0, 0, 200, 214))});
        press({100, 100});
        moveTo({150, 100});
        c.lose(*this);
        // The position is read from the document, which the controller holds, so this check works
        // after the view is gone too.
        EXPECT_EQ(item(1).frame.origin, (Point{0, 0}));
        EXPECT_FALSE(controller->document().isInGesture());
        EXPECT_FALSE(controller->document().canUndo());
        // In the "destroyed" case there is no view left to ask.
        if (view) {
            EXPECT_TRUE(std::holds_alternative<Drag::None>(view->drag()));
        }
        view.reset();
    }
}

}  // namespace tesselwick::testing
