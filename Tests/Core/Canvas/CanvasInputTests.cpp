/*
 * Checks the functions that turn pointer, wheel and pinch input on the canvas into cameras,
 * selections, sizes and text decisions. They are called with plain values and their results
 * compared, so no window or event loop is needed. Most tests walk a table of cases, and several
 * name the failing row through a scoped trace. Functions that can refuse their input return an
 * empty optional, which the tests check before they use the value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BoardFixtures.h"
#include "Canvas/CanvasInput.h"

namespace tesselwick::testing {

namespace {

// Non-finite values stand for broken input: a camera function must return nothing for them, and a
// size or progress function must still give a finite result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets only what the selection functions are tested on. The numbered id makes the expected sets
// repeatable from run to run.
CanvasItem item(int n, ItemKind kind, Rect frame) {
    CanvasItem result;
    result.id = numberedID(n);
    result.kind = kind;
    result.frame = frame;
    return result;
}

}  // namespace

TEST(CanvasInputZoom, ZoomingKeepsTheBoardPointUnderThePointerWithinTheRange) {
    struct Case {
        const char* name;
        double zoom;
        double factor;
        double expectedZoom;
    };
    // The ceiling and floor rows are cut to the range: 6 * 2 = 12 becomes 8 and 0.03 * 0.5 = 0.015
    // becomes 0.02. The anchor must hold there too, so the origin has to follow the clamped zoom
    // and not the requested factor. In the ceiling row the x under the pointer is 100 + 300 / 6 =
    // 150, which puts the new origin at 150 - 300 / 8 = 112.5.
    for (const Case& c : {Case{"in", 1, 2, 2}, Case{"out", 1, 0.5, 0.5}, Case{"ceiling", 6, 2, 8},
                          Case{"floor", 0.03, 0.5, 0.02}, Case{"one notch", 1, std::exp(0.1), std::exp(0.1)}}) {
        SCOPED_TRACE(c.name);
        Camera camera({100, -40}, c.zoom);
        Point anchor{300, 200};
        Point before = camera.toWorld(anchor);
        auto next = CanvasInput::zoomedAbout(camera, anchor, c.factor);
        // Stops this test before an empty optional is dereferenced below.
        ASSERT_TRUE(next);
        EXPECT_NEAR(next->zoom, c.expectedZoom, 1e-12);
        Point after = next->toWorld(anchor);
        EXPECT_NEAR(after.x, before.x, 1e-9);
        EXPECT_NEAR(after.y, before.y, 1e-9);
    }
    // A zero or negative factor has no meaning as a zoom and is refused like a non-finite one, not
    // clamped to the floor.
    for (double bad : {kNaN, kInf, -kInf, 0.0, -1.0})
        EXPECT_FALSE(CanvasInput::zoomedAbout(Camera({0, 0}, 1), {10, 10}, bad)) << bad;
    EXPECT_FALSE(CanvasInput::zoomedAbout(Camera({0, 0}, 1), {kNaN, 10}, 2));
}

TEST(CanvasInputScroll, DeltasComeFromPixelsTouchpadAnglesOrNotches) {
    struct Case {
        const char* name;
        Point pixel;
        Point angle;
        bool touchpad;
        CanvasInput::ScrollDelta expected;
    };
    // A pixel delta is used first and unchanged. Without one, touchpad angles are divided by 8 (16
    // becomes 2, -40 becomes -5) and stay precise, while wheel angles are divided by 120 to count
    // notches and are not precise. That flag later decides between panning and zooming.
    for (const Case& c : {
             Case{"pixel delta", {3, -7}, {24, -56}, false, {3, -7, true}},
             Case{"pixel wins on a touchpad", {3, -7}, {80, 80}, true, {3, -7, true}},
             Case{"touchpad angles only (xcb)", {0, 0}, {16, -40}, true, {2, -5, true}},
             Case{"one wheel notch down", {0, 0}, {0, -120}, false, {0, -1, false}},
             Case{"two notches up", {0, 0}, {0, 240}, false, {0, 2, false}},
         }) {
        SCOPED_TRACE(c.name);
        auto d = CanvasInput::scrollDelta(c.pixel, c.angle, c.touchpad);
        EXPECT_EQ(d.dx, c.expected.dx);
        EXPECT_EQ(d.dy, c.expected.dy);
        EXPECT_EQ(d.precise, c.expected.precise);
    }
}

TEST(CanvasInputScroll, PreciseDeltasPanAndTheRestZoomAboutThePointer) {
    struct Case {
        const char* name;
        CanvasInput::ScrollDelta delta;
        bool command;
        double zoom;       // expected zoom, from 2
        Point origin;      // expected origin when panning
        bool pans;
    };
    // Panning divides the delta by the zoom and subtracts it: 100 - 10 / 2 = 95 and 50 + 20 / 2 =
    // 60. Zooming multiplies by an exponential, so equal steps up and down cancel out. A precise
    // delta of 10 counts as much as one notch, both giving exp(0.1). The command key changes the
    // outcome only for precise deltas.
    for (const Case& c : {
             Case{"trackpad pans by delta / zoom", {10, -20, true}, false, 2, {100 - 5, 50 + 10}, true},
             Case{"trackpad with Ctrl zooms", {0, 10, true}, true, 2 * std::exp(0.1), {}, false},
             Case{"wheel notch zooms in", {0, 1, false}, false, 2 * std::exp(0.1), {}, false},
             Case{"wheel notch with Ctrl zooms too", {0, -1, false}, true, 2 * std::exp(-0.1), {}, false},
             Case{"no clamping of the pan", {1e6, 0, true}, false, 2, {100 - 5e5, 50}, true},
         }) {
        SCOPED_TRACE(c.name);
        Camera camera({100, 50}, 2);
        Point pointer{400, 300};
        auto next = CanvasInput::scrolled(camera, c.delta, c.command, pointer);
        ASSERT_TRUE(next);
        EXPECT_NEAR(next->zoom, c.zoom, 1e-12);
        if (c.pans) {
            EXPECT_NEAR(next->origin.x, c.origin.x, 1e-9);
            EXPECT_NEAR(next->origin.y, c.origin.y, 1e-9);
        } else {
            Point kept = next->toWorld(pointer);
            EXPECT_NEAR(kept.x, camera.toWorld(pointer).x, 1e-9);
        }
    }
    for (CanvasInput::ScrollDelta bad : {CanvasInput::ScrollDelta{kNaN, 0, true}, CanvasInput::ScrollDelta{0, kInf, false},
                                         CanvasInput::ScrollDelta{0, kNaN, true}})
        EXPECT_FALSE(CanvasInput::scrolled(Camera({0, 0}, 1), bad, true, {0, 0}));
    // Zoom never leaves its range however far the wheel turns.
    EXPECT_EQ(CanvasInput::scrolled(Camera({0, 0}, 1), {0, 500, false}, false, {0, 0})->zoom, 8);
    // Fifty e-foldings in either direction would be far outside the range, so the result is
    // exactly the limit.
    EXPECT_EQ(CanvasInput::scrolled(Camera({0, 0}, 1), {0, -500, false}, false, {0, 0})->zoom, 0.02);
}

TEST(CanvasInputPinch, DecidingTogglingAndKeeping) {
    using CanvasInput::PinchChoice;
    struct Decide {
        double m;
        bool opening;
        PinchChoice expected;
    };
    // The flag tells which direction toggles: spreading when opening, pinching when closing. The
    // opposite direction is an ordinary zoom. Zero and NaN have no direction, so the decision
    // waits for a later event.
    for (const Decide& c : {Decide{0, true, PinchChoice::wait}, Decide{0.1, true, PinchChoice::toggle},
                            Decide{-0.1, true, PinchChoice::zoom}, Decide{-0.1, false, PinchChoice::toggle},
                            Decide{0.1, false, PinchChoice::zoom}, Decide{kNaN, true, PinchChoice::wait}})
        EXPECT_EQ(CanvasInput::decidePinch(c.m, c.opening), c.expected) << c.m << " " << c.opening;

    struct Step {
        const char* name;
        double progress;
        double m;
        bool opening;
        double expected;
    };
    // Progress moves by the magnification divided by 0.8, with its sign turned round when closing,
    // and is then clamped to 0 through 1. So 0.4 / 0.8 gives 0.5, closing by -0.2 gives 0.25, and
    // reversing from 0.25 by -0.1 / 0.8 gives 0.125.
    for (const Step& c : {Step{"spread 0.4 opens half", 0, 0.4, true, 0.5}, Step{"pinch in closes", 0, -0.2, false, 0.25},
                          Step{"reversing lowers", 0.25, -0.1, true, 0.125}, Step{"never below 0", 0.1, -0.8, true, 0},
                          Step{"never above 1", 0.9, 0.8, true, 1}, Step{"not a number changes nothing", 0.3, kNaN, true, 0.3}}) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(CanvasInput::toggleProgress(c.progress, c.m, c.opening), c.expected);
    }
    // A quarter or 0.35 of the way falls back and half is kept. A true second argument drops the
    // toggle even at full progress.
    EXPECT_TRUE(CanvasInput::keepsToggle(0.5, false));
    EXPECT_FALSE(CanvasInput::keepsToggle(0.25, false));
    EXPECT_FALSE(CanvasInput::keepsToggle(0.35, false));
    EXPECT_FALSE(CanvasInput::keepsToggle(1, true));
}

TEST(CanvasInputPointer, ThresholdsHandlesAndSizes) {
    // More than 3 screen points: at zoom 0.5 that is more than 6 board units.
    EXPECT_FALSE(CanvasInput::startsMove({0, 0}, {6, 0}, 0.5));
    EXPECT_TRUE(CanvasInput::startsMove({0, 0}, {6.01, 0}, 0.5));
    EXPECT_FALSE(CanvasInput::startsMove({0, 0}, {3, 0}, 1));

    Rect frame(0, 0, 400, 300);
    struct Handle {
        Point p;
        double zoom;
        bool on;
    };
    // The handle reaches less than 14 screen points from the bottom right corner (400, 300), so in
    // board units it is 14 / zoom: 28 at zoom 0.5 and 7 at zoom 2. Each axis is measured by
    // itself, since (413.9, 313.9) still counts although its straight distance is almost 20. A
    // point exactly at the limit is off.
    for (const Handle& c : {Handle{{390, 290}, 1, true}, Handle{{386, 300}, 1, false}, Handle{{414, 300}, 1, false},
                            Handle{{413.9, 313.9}, 1, true}, Handle{{373, 300}, 0.5, true}, Handle{{372, 300}, 0.5, false}, Handle{{393, 300}, 2, false}})
        EXPECT_EQ(CanvasInput::onResizeHandle(frame, c.p, c.zoom), c.on) << c.p.x << "," << c.p.y << " @" << c.zoom;

    Size grown = CanvasInput::resizedSize(frame, {400, 300}, {450, 320});
    EXPECT_EQ(grown, (Size{450, 320}));
    // Dragging far past the opposite corner stops at the minimum size and never gives a negative
    // one.
    Size smallest = CanvasInput::resizedSize(frame, {400, 300}, {-1000, -1000});
    EXPECT_EQ(smallest, (Size{200, 120}));

    // Pulling the left edge 50 to the left widens the frame as much as pulling the right edge 50
    // to the right, so the sign of the drag depends on the side.
    EXPECT_EQ(CanvasInput::trialWidth(frame, 0, -50, true), 450);
    EXPECT_EQ(CanvasInput::trialWidth(frame, 400, 450, false), 450);

    // Both sides must exceed 30 screen points. At zoom 2 a 16 unit square measures 32 and passes,
    // while 50 by 30 at zoom 1 fails on its height.
    EXPECT_TRUE(CanvasInput::drawsRegion(Rect(0, 0, 31, 31), 1));
    EXPECT_FALSE(CanvasInput::drawsRegion(Rect(0, 0, 30, 30), 1));
    EXPECT_FALSE(CanvasInput::drawsRegion(Rect(0, 0, 50, 30), 1));
    EXPECT_TRUE(CanvasInput::drawsRegion(Rect(0, 0, 16, 16), 2));
}

TEST(CanvasInputSelection, MarqueeTakesCardsItTouchesAndGroupsWhollyInside) {
    std::vector<CanvasItem> candidates{item(1, ItemKind::file, Rect(0, 0, 200, 214)),
                                       item(2, ItemKind::region, Rect(-50, -50, 600, 600)),
                                       item(3, ItemKind::region, Rect(10, 10, 50, 50)),
                                       item(4, ItemKind::note, Rect(150, 150, 200, 180))};
    // The selection held before the drag is passed in as the base and must survive in the result,
    // even though its item is not among the candidates.
    IDSet base{item(9, ItemKind::file, {}).id};
    IDSet chosen = CanvasInput::marqueeSelection(candidates, CanvasInput::spanned({100, 100}, {0, 0}), base);
    EXPECT_EQ(chosen, (IDSet{candidates[0].id, candidates[2].id, candidates[3].id, *base.begin()}));
    // The two corners may come in any order: the smaller coordinates become the origin and the
    // differences the size.
    EXPECT_EQ(CanvasInput::spanned({100, 100}, {0, 50}), Rect(0, 50, 100, 50));
}

TEST(CanvasInputSelection, LassoUsesCentresNonZeroWindingAndGroupCorners) {
    // A square drawn twice round the same way: non-zero winding keeps its inside inside.
    std::vector<Point> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // Going round twice gives a winding number of 2. An even-odd rule would count that as outside.
    std::vector<Point> twice = square;
    twice.insert(twice.end(), square.begin(), square.end());
    // A bow tie's crossing: both lobes are inside, the notch is not.
    std::vector<Point> bowTie{{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    struct Case {
        const char* name;
        // Held by reference, so the polygons must be declared before the table and outlive it.
        const std::vector<Point>& polygon;
        Point p;
        bool inside;
    };
    for (const Case& c : {Case{"centre", square, {50, 50}, true}, Case{"outside", square, {150, 50}, false},
                          Case{"drawn twice", twice, {50, 50}, true}, Case{"left lobe", bowTie, {10, 50}, true},
                          Case{"top notch", bowTie, {50, 10}, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanvasInput::insidePolygon(c.polygon, c.p), c.inside);
    }
    // Fewer than three points enclose no area, so not even the single vertex itself is inside.
    EXPECT_FALSE(CanvasInput::insidePolygon({}, {0, 0}));
    EXPECT_FALSE(CanvasInput::insidePolygon({{1, 1}}, {1, 1}));

    std::vector<Point> lasso{{0, 0}, {300, 0}, {300, 300}, {0, 300}};
    auto card = item(1, ItemKind::file, Rect(200, 200, 200, 200));        // centre (300, 300): outside
    auto inCard = item(2, ItemKind::file, Rect(180, 180, 200, 200));      // centre (280, 280): inside
    auto group = item(3, ItemKind::region, Rect(-10, 50, 200, 200));      // centre in, corner out
    // The far corner (310, 310) lies outside the lasso, so for a group only the centre and the top
    // left corner (10, 10) count.
    auto groupIn = item(4, ItemKind::region, Rect(10, 10, 300, 300));     // centre and corner in
    IDSet chosen = CanvasInput::lassoSelection({card, inCard, group, groupIn}, lasso, {});
    EXPECT_EQ(chosen, (IDSet{inCard.id, groupIn.id}));
    EXPECT_EQ(CanvasInput::boundingBox(lasso), Rect(0, 0, 300, 300));
    EXPECT_FALSE(CanvasInput::boundingBox({}));
}

TEST(CanvasInputHitTests, ColumnEdgesByZoomAndSide) {
    Rect frame(0, 0, 500, 400);
    struct Case {
        const char* name;
        Point p;
        double zoom;
        // True is the left edge, false the right edge, and an empty value means no edge was hit.
        std::optional<bool> expected;
    };
    // Outside the frame the reach is 7 screen points, which is 70 board units at zoom 0.1. Inside,
    // it stops at 24 there, so that zooming out does not turn the group's interior into edge. At
    // zoom 0.08 and below edges cannot be hit at all.
    for (const Case& c : {
             Case{"never at zoom 0.05", {0, 100}, 0.05, std::nullopt},
             Case{"never at zoom 0.08", {0, 100}, 0.08, std::nullopt},
             Case{"left edge outside, 70 at zoom 0.1", {-69, 100}, 0.1, true},
             Case{"beyond the tolerance", {-71, 100}, 0.1, std::nullopt},
             Case{"inside only 24 at zoom 0.1", {24, 100}, 0.1, true},
             Case{"inside 25 is no edge", {25, 100}, 0.1, std::nullopt},
             Case{"right edge", {503, 100}, 1, false},
             Case{"right edge inside", {494, 100}, 1, false},
             Case{"below the frame", {0, 401}, 1, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanvasInput::columnEdgeHit(frame, c.p, c.zoom), c.expected);
    }
    // Within reach of both edges of a narrow group: the left edge wins.
    EXPECT_EQ(CanvasInput::columnEdgeHit(Rect(0, 0, 10, 100), {5, 50}, 1), std::optional<bool>(true));
}

TEST(CanvasInputText, FramesEditorRectanglesAndOutcomes) {
    // New items are centred on the point: a 200 by 180 note at (100, 100) starts at (0, 10).
    EXPECT_EQ(CanvasInput::newTextItemFrame(ItemKind::note, {100, 100}), Rect(0, 10, 200, 180));
    EXPECT_EQ(CanvasInput::newTextItemFrame(ItemKind::label, {100, 100}), Rect(-30, 82, 260, 36));
    // The target is three times the size about the same centre, so x is 10 - 200 = -190.
    EXPECT_EQ(CanvasInput::magnifyTarget(Rect(10, 20, 200, 100)), Rect(-190, -80, 600, 300));

    EXPECT_EQ(CanvasInput::labelEditorRect(Rect(5, 6, 100, 20)), Rect(5, 6, 260, 36));
    EXPECT_EQ(CanvasInput::labelEditorRect(Rect(5, 6, 300, 50)), Rect(5, 6, 300, 50));
    EXPECT_EQ(CanvasInput::noteEditorRect(Rect(0, 0, 200, 180)), Rect(14, 12, 172, 156));
    EXPECT_EQ(CanvasInput::groupTitleEditorRect(Rect(10, 20, 600, 40), 1, 600), Rect(44, 28, 470, 26));
    // Offsets and height grow with the scale: x is 10 + 34 * 4 = 146. The width would be 600 - 130
    // * 4 = 80, so the minimum of 120 applies.
    EXPECT_EQ(CanvasInput::groupTitleEditorRect(Rect(10, 20, 600, 40), 4, 600), Rect(146, 52, 120, 104));

    // Sizes are rounded up before the margins of 8 and 6 are added: 101 + 8 and 29 + 6. Non-finite
    // and negative measures count as 0, and huge ones are cut to 1e7 first.
    EXPECT_EQ(CanvasInput::labelSize({100.2, 28.9}), (Size{109, 35}));
    EXPECT_EQ(CanvasInput::labelSize({kNaN, kInf}), (Size{8, 6}));
    EXPECT_EQ(CanvasInput::labelSize({1e300, -5}), (Size{1e7 + 8, 6}));

    using CanvasInput::TextOutcome;
    struct Case {
        ItemKind kind;
        bool trimmedEmpty;
        bool storedEmpty;
        TextOutcome expected;
    };
    // A group keeps its old title when the new one is blank. A blank label is removed, but a note
    // is removed only when both flags are set, so a note of nothing but spaces is stored.
    for (const Case& c : {Case{ItemKind::region, false, false, TextOutcome::store},
                          Case{ItemKind::region, true, false, TextOutcome::keepOld},
                          Case{ItemKind::note, true, true, TextOutcome::remove},
                          Case{ItemKind::note, true, false, TextOutcome::store},
                          Case{ItemKind::label, true, false, TextOutcome::remove},
                          Case{ItemKind::label, false, true, TextOutcome::store}})
        EXPECT_EQ(CanvasInput::textOutcome(c.kind, c.trimmedEmpty, c.storedEmpty), c.expected)
            << static_cast<int>(c.kind) << c.trimmedEmpty << c.storedEmpty;
}

}  // namespace tesselwick::testing
