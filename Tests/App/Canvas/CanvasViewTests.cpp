/*
 * Checks how the canvas view turns a board and a camera into layers, how it reacts to camera,
 * palette, item and safe-area changes, and how connectors, overview bitmaps and grid dots are
 * computed. The view tests fill the fixture's record and seed items first, because makeView opens
 * the board and builds the view from them. Time is virtual: posted tasks, thumbnail answers,
 * animations and delayed saves take effect when a test runs or advances the loop, so the place of
 * each such call decides what the next check sees. The geometry and drawing tests call the static
 * functions, the overview renderer or the grid layer directly, without a view.
 */
#include <QPainter>
#include <set>
#include <cmath>
#include <limits>

#include "CanvasViewFixture.h"
#include "Support/CanvasViewTestAccess.h"

namespace tesselwick::testing {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

using CanvasViewCore = CanvasViewFixture;

TEST_F(CanvasViewCore, HUDZoomIsSetOneLoopTurnAfterConstruction) {
    record.camera = Camera({10, 20}, 0.5);
    seed(cards(3));
    makeView();
    // The camera's 0.5 travels to the HUD in a posted task, so right after construction the HUD
    // still holds 1.
    EXPECT_EQ(hud->zoom.get(), 1);
    loop->runPending();
    EXPECT_EQ(hud->zoom.get(), 0.5);
}

TEST_F(CanvasViewCore, FirstShowFitsOnlyADefaultCameraWithContent) {
    struct Case {
        const char* name;
        Camera camera;
        bool content;
        bool fits;
    };
    for (const Case& c : {Case{"default with content", Camera(), true, true},
                          Case{"moved camera", Camera({5, 5}, 1), true, false},
                          Case{"empty board", Camera(), false, false}}) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so that no camera or items of the previous case decide
        // whether this one fits.
        record = board("Board");
        record.camera = c.camera;
        seed(c.content ? cards(3) : std::vector<CanvasItem>{});
        makeView(true);
        loop->runPending();
        if (c.fits) {
            auto bounds = controller->document().contentBounds();
            EXPECT_EQ(view->camera(), Camera::fitting(*bounds, Rect(0, 0, 1280, 800), 60, 1.5));
            // The fitted camera must reach the controller's record too, not just the view.
            EXPECT_EQ(controller->record.get().camera, view->camera());
        } else {
            EXPECT_EQ(view->camera(), c.camera);
        }
        // makeView replaces the controller before it replaces the view, so the old view is
        // destroyed here, while its own controller is still held.
        view.reset();
    }
}

TEST_F(CanvasViewCore, PaletteChangeRebindsEveryLiveLayer) {
    seed({note(1, Rect(0, 0, 200, 200))});
    // A camera other than the default keeps the first show from fitting the content, so the zoom
    // and the positions stay as set here. Other tests use slightly shifted origins for the same
    // reason.
    record.camera = Camera({-100, -100}, 1);
    makeView(true);
    // The layer itself is held across the palette change. If the view made a new layer instead of
    // rebinding this one, the checks below would still see the old colour.
    auto layer = liveLayers().at(id(1));
    EXPECT_NEAR(layer->backgroundColor().red, 1.0, 0.005);
    view->setPalette(darkQPalette());
    ASSERT_TRUE(viewPalette().isDark);
    // The dark note colour is the light one times 0.82: red 1.0 × 0.82 = 0.82 and green 0.84 ×
    // 0.82 = 0.6888.
    EXPECT_NEAR(layer->backgroundColor().red, 0.82, 0.005);
    EXPECT_NEAR(layer->backgroundColor().green, 0.6888, 0.005);
}

TEST_F(CanvasViewCore, DeletedViewIgnoresItsPostedTasksAndTheController) {
    seed(cards(3));
    makeView(true);
    view->setZoom(2);  // schedules a settle
    // Destroyed with its tasks still queued: the loop has not run since the view was built.
    view.reset();
    loop->advance(1);  // the HUD task, the fit and the settle find no view
    EXPECT_EQ(loop->pendingTimers(), 0u) << "a timer of the deleted view still waits";
    // The controller outlives the view, so this change would reach a listener that the view had
    // failed to take back.
    controller->setSelection({id(1)});
    loop->advance(1);
    EXPECT_EQ(controller->selection(), IDSet{id(1)});
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

using CanvasViewCamera = CanvasViewFixture;

TEST_F(CanvasViewCamera, UnusableCamerasChangeNothing) {
    record.camera = Camera({10, 10}, 1);
    seed(cards(3));
    makeView(true);
    // Lets the work posted by the first show finish before the writes are cleared, so that the
    // count at the end covers just the rejected cameras.
    loop->advance(1);
    clearWrites();
    Camera before = view->camera();
    std::size_t layers = liveLayers().size();
    // Each case spoils one field and leaves the other at its default, so each bad value has to be
    // caught on its own.
    std::vector<Camera> cases(6);
    cases[0].zoom = 0;
    cases[1].zoom = -1;
    cases[2].zoom = kNaN;
    cases[3].zoom = kInf;
    cases[4].zoom = -kInf;
    cases[5].origin = {kNaN, 0};
    for (const Camera& bad : cases) {
        view->setCamera(bad, true);
        EXPECT_EQ(view->camera(), before);
        // The grid keeps its own copy of the camera, so it is checked apart from the view: a check
        // made too late could leave the two different.
        EXPECT_EQ(gridLayer()->camera, before);
        EXPECT_EQ(liveLayers().size(), layers);
        EXPECT_EQ(controller->record.get().camera, before);
    }
    view->setZoom(kNaN);
    EXPECT_EQ(view->camera(), before);
    // Two virtual seconds give a delayed save time to run, so the zero below covers late writes as
    // well as immediate ones.
    loop->advance(2);
    EXPECT_EQ(boardWrites(), 0u);
}

TEST_F(CanvasViewCamera, SetZoomClampsAndKeepsTheViewCentre) {
    record.camera = Camera({100, 50}, 1);
    makeView(true);
    // With origin (100, 50) and zoom 1, the view's centre (640, 400) is board point (740, 450). At
    // zoom 8 that point stays centred only if the origin moves to (740 − 640 / 8, 450 − 400 / 8) =
    // (660, 400).
    Point centre = view->camera().toWorld(Point{640, 400});
    view->setZoom(20);
    // 20 lies above the upper zoom limit and is cut to 8 rather than refused, unlike the unusable
    // values in the test above.
    EXPECT_EQ(view->camera().zoom, 8);
    Point after = view->camera().toWorld(Point{640, 400});
    EXPECT_NEAR(after.x, centre.x, 1e-9);
    EXPECT_NEAR(after.y, centre.y, 1e-9);
    EXPECT_EQ(controller->record.get().camera, view->camera());
}

TEST_F(CanvasViewCamera, AnimationInterpolatesZoomGeometricallyAndSavesOnce) {
    record.camera = Camera({0, 0}, 0.1);
    seed(cards(1));
    makeView(true);
    loop->advance(1);
    clearWrites();
    Rect target = Camera({0, 0}, 1.6).visibleWorldRect(Size{1280, 800});
    Camera goal = Camera::fitting(target, Rect(0, 0, 1280, 800), 60, 8);
    // The target is shaped like the view, and the goal above is computed with the same limit of 8,
    // so the end of the animation can be compared exactly.
    view->zoom(target, true, 8);
    // The extra nanosecond keeps rounding in the clock from leaving the tick at 0.225 s just out
    // of reach.
    loop->advance(0.225 + 1e-9);
    // Half way through 0.45 s (a tick falls there), the zoom lies half way in log space.
    double expected = std::exp((std::log(0.1) + std::log(goal.zoom)) / 2);
    EXPECT_NEAR(view->camera().zoom, expected, 1e-6);
    // While the animation runs, the record keeps the old camera; the goal is stored when it ends.
    EXPECT_EQ(controller->record.get().camera.zoom, 0.1);
    loop->advance(0.3);
    EXPECT_EQ(view->camera(), goal);
    EXPECT_EQ(controller->record.get().camera, goal);
    // The write to the store may follow the record's change by some time. After a further second,
    // exactly one write shows that the ticks in between saved nothing.
    loop->advance(1);
    EXPECT_EQ(boardWrites(), 1u);
}

TEST_F(CanvasViewCamera, PansScheduleNoSettleAndZoomRunsSettleOnceAfterTheLast) {
    record.camera = Camera({-5, 0}, 1);
    seed({note(1, Rect(0, 0, 200, 200))});
    makeView(true);
    // Uses up whatever the first show scheduled, so a pending settle seen below can come only from
    // the camera calls that follow.
    loop->advance(1);
    view->setCamera(Camera({30, 0}, 1), true);
    EXPECT_FALSE(CanvasViewTestAccess::cameraAnimator(*view).isSettlePending());
    // Each zoom change starts the wait again. The settle comes between 0.17 and 0.19 s after the
    // last one, so a wait counted from this first change would already have ended before the zoom
    // to 0.7.
    view->setCamera(Camera({30, 0}, 0.9), true);
    loop->advance(0.1);
    view->setCamera(Camera({30, 0}, 0.8), true);
    loop->advance(0.1);
    view->setCamera(Camera({30, 0}, 0.7), true);
    auto layer = liveLayers().at(id(1));
    loop->advance(0.17);
    // A layer keeps the zoom it was last laid out for until the settle, although the view's camera
    // is already at 0.7.
    EXPECT_NE(layer->zoom, 0.7);
    EXPECT_TRUE(CanvasViewTestAccess::cameraAnimator(*view).isSettlePending());
    loop->advance(0.02);
    EXPECT_FALSE(CanvasViewTestAccess::cameraAnimator(*view).isSettlePending());
    EXPECT_EQ(layer->zoom, 0.7);
}

TEST_F(CanvasViewCamera, AncestorWalkStopsAt64OnACycle) {
    CanvasItem a = region(1, Rect(0, 0, 500, 500));
    CanvasItem b = region(2, Rect(10, 10, 400, 400));
    // The two regions name each other as parent, so a walk up from the card goes 1, 2, 1, 2 and
    // would never reach a root. The cap ends it with 64 entries, repeats included.
    a.parentID = id(2);
    b.parentID = id(1);
    CanvasItem card = file(3, Rect(20, 20, 200, 214), id(1));
    seed({a, b, card});
    makeView();
    // If opening the board has already cut one of the parent links, there is no cycle left to walk
    // and the test has nothing to check.
    if (!controller->document().find(id(1))->parentID) GTEST_SKIP() << "loading broke the cycle";
    EXPECT_EQ(view->ancestorRegions(id(3)).size(), 64u);
}

using CanvasViewCulling = CanvasViewFixture;

TEST_F(CanvasViewCulling, OverviewModeByZoomAndByCount) {
    struct Case {
        const char* name;
        int cards;
        double zoom;
        bool overview;
    };
    // Both limits are exclusive: zoom 0.1 and 1400 cards still get layers, while 0.09 and 1401
    // switch to the overview.
    for (const Case& c : {Case{"three cards far out", 3, 0.09, true}, Case{"three cards at 0.1", 3, 0.1, false},
                          Case{"1400 cards", 1400, 0.5, false}, Case{"1401 cards", 1401, 0.5, true}}) {
        SCOPED_TRACE(c.name);
        record = board("Board");
        record.camera = Camera({0, 0}, c.zoom);
        // Packed so every card lies in the grown rectangle at zoom 0.5.
        std::vector<CanvasItem> items;
        // Rows of 50 make 1401 cards cover 1990 × 1150 board points, well within the 2560 × 1600
        // that the view shows at zoom 0.5.
        for (int i = 0; i < c.cards; ++i) items.push_back(file(i + 1, Rect((i % 50) * 40.0, (i / 50) * 40.0, 30, 30)));
        seed(items);
        makeView(true);
        EXPECT_EQ(overview().isOn(), c.overview);
        // The overview layer starts out shown, without contents, until the mode first changes.
        if (c.overview) {
            EXPECT_FALSE(overviewLayer()->isHidden());
        }
        // Cards have layers of their own exactly when the overview is off, so both directions are
        // checked in one comparison.
        EXPECT_EQ(liveCount(ItemKind::file) == 0, c.overview);
        view.reset();
    }
}

TEST_F(CanvasViewCulling, LongPanCreatesNoLayersAfterWarmUp) {
    record.camera = Camera({1, 0}, 1);
    // Ten rows of 200 cards reach almost 44,000 points to the right, past the end of the pan at
    // 29,900 + 1280, so the view never runs out of cards.
    seed(cards(2000, 200));
    makeView(true);
    loop->advance(1);
    // Collects the distinct layers seen, by address. A layer reused for another card adds nothing,
    // so the set grows only when a layer is created.
    std::set<const ItemLayer*> made;
    auto pan = [&](int from, int to) {
        for (int step = from; step < to; ++step) {
            view->setCamera(Camera({step * 100.0, 0}, 1), true);
            for (const auto& [id, layer] : liveLayers()) made.insert(layer.get());
        }
    };
    pan(0, 40);
    std::size_t warm = made.size();
    pan(40, 300);  // 26,000 points: every card of the pan's path comes and goes
    EXPECT_EQ(made.size(), warm);
    // The grown view is 1280 + 2 × 192 = 1664 points wide and meets at most 9 columns of 220. Even
    // with all ten rows that is 90 layers, far below the 2000 cards.
    EXPECT_LT(liveLayers().size(), 150u);
}

TEST_F(CanvasViewCulling, PoolsHoldAtMost400LayersPerKind) {
    record.camera = Camera({0, 0}, 0.5);
    std::vector<CanvasItem> items;
    for (int i = 0; i < 600; ++i) items.push_back(file(i + 1, Rect((i % 30) * 40.0, (i / 30) * 40.0, 30, 30)));
    items.push_back(note(1000, Rect(0, 0, 30, 30)));
    seed(items);
    makeView(true);
    ASSERT_GE(liveCount(ItemKind::file), 600u);
    // Jumps so far that all 601 items leave at once. Of the 600 card layers 400 are kept for reuse
    // and the rest let go, while the single note goes to the pool of its own kind.
    view->setCamera(Camera({100000, 100000}, 0.5), true);
    EXPECT_EQ(pooled(ItemKind::file).size(), 400u);
    EXPECT_EQ(pooled(ItemKind::note).size(), 1u);
    EXPECT_TRUE(liveLayers().empty());
}

TEST_F(CanvasViewCulling, GrownRectangleBound) {
    // The view shows 0…1280 × 0…800; the margin is 0.15 × 1280 = 192.
    struct Case {
        double x;
        bool live;
    };
    // On the left it is the right edge of the 30-point note that counts: at −192 − 29 it ends at
    // −191, just inside the margin, and at −192 − 31 it ends at −193, just outside. On the right
    // the note's left edge counts.
    for (Case c : {Case{1280 + 191, true}, Case{1280 + 193, false}, Case{-192 - 29, true}, Case{-192 - 31, false}}) {
        SCOPED_TRACE(c.x);
        record = board("Board");
        record.camera = Camera({0, 0}, 1);
        seed({note(1, Rect(c.x, 100, 30, 30))});
        makeView(true);
        EXPECT_EQ(liveLayers().count(id(1)) == 1, c.live);
        view.reset();
    }
}

TEST_F(CanvasViewCulling, LateThumbnailForARecycledLayerIsDropped) {
    record.camera = Camera({0, 0}, 1);
    seed({file(1, Rect(0, 0, 200, 214)), file(2, Rect(5000, 0, 200, 214))});
    makeView(true);
    auto layer = liveLayers().at(id(1));
    ASSERT_TRUE(layer->thumbnailKey);
    view->setCamera(Camera({4900, 0}, 1), true);  // card 1 leaves, its layer serves card 2
    // The test depends on this reuse: with a fresh layer for card 2, an answer for card 1 could
    // not reach the wrong card at all.
    ASSERT_EQ(liveLayers().at(id(2)), layer);
    PixelImagePointer before = layer->currentImage();
    for (std::size_t i = 0; i < thumbnailSource->started.size(); ++i)
        if (thumbnailSource->started[i].path != *file(2, Rect()).path)
            thumbnailSource->answer(i, solidImage(0xffff0000, 4, 4));
    loop->runPending();
    EXPECT_EQ(layer->currentImage(), before);
}

using CanvasViewConnectors = CanvasViewFixture;

TEST_F(CanvasViewConnectors, EdgePoints) {
    struct Case {
        Rect rect;
        Point toward;
        Point expected;
    };
    // The point lies on the line from the rectangle's centre to the target, 6 points outside the
    // edge: 50 + 50 + 6 = 106 towards the right, 250 − 56 = 194 towards the left. A target at the
    // centre gives no direction and returns the centre. A target 53 points away is nearer than the
    // 56 needed, so the result stops at the target instead of passing it.
    for (const Case& c : {
             Case{Rect(0, 0, 100, 100), Point{300, 50}, Point{106, 50}},
             Case{Rect(200, 0, 100, 100), Point{50, 50}, Point{194, 50}},
             Case{Rect(0, 0, 100, 100), Point{50, 50}, Point{50, 50}},
             Case{Rect(0, 0, 100, 100), Point{103, 50}, Point{103, 50}},  // t capped at 1
             Case{Rect(0, 0, 100, 100), Point{50, -200}, Point{50, -6}},
         }) {
        Point p = CanvasView::edgePoint(c.rect, c.toward);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
}

TEST_F(CanvasViewConnectors, ConnectorPathsAndArrowAngles) {
    struct Case {
        const char* name;
        Rect a;
        Rect b;
        Point start;
        Point end;
        Point arrowTip;  // the first stroke's far end
    };
    // The head's stroke is 12 long and turned by π/7 from the reversed line. For a line running
    // right this gives about (−10.81, −5.21), so the tip lies near (183.19, 44.79) when the line
    // ends at (194, 50).
    double c7 = 12 * std::cos(M_PI + M_PI / 7), s7 = 12 * std::sin(M_PI + M_PI / 7);
    for (const Case& c : {
             // With one common centre the line has no length and no direction. The head is then
             // drawn as for a line running right, so the path still has its six points.
             Case{"side by side", Rect(0, 0, 100, 100), Rect(200, 0, 100, 100), {106, 50}, {194, 50}, {194 + c7, 50 + s7}},
             Case{"same centre", Rect(0, 0, 100, 100), Rect(25, 25, 50, 50), {50, 50}, {50, 50}, {50 + c7, 50 + s7}},
         }) {
        SCOPED_TRACE(c.name);
        LayerPath path = CanvasView::connectorPath(c.a, c.b, 12);
        ASSERT_EQ(path.points().size(), 6u);
        EXPECT_NEAR(path.points()[0].x, c.start.x, 1e-9);
        EXPECT_NEAR(path.points()[1].x, c.end.x, 1e-9);
        EXPECT_NEAR(path.points()[3].x, c.arrowTip.x, 1e-9);
        EXPECT_NEAR(path.points()[3].y, c.arrowTip.y, 1e-9);
        EXPECT_LT(path.points()[3].x, c.end.x);  // the head points back along the line
    }
}

TEST_F(CanvasViewConnectors, DrawnWidthsColoursAndHits) {
    CanvasItem a = note(1, Rect(0, 0, 100, 100));
    CanvasItem b = note(2, Rect(300, 0, 100, 100));
    // The connector has no frame of its own; its line comes from the two notes it names, so it
    // runs level at y = 50 between them.
    CanvasItem line;
    line.id = id(3);
    line.kind = ItemKind::connector;
    line.fromID = id(1);
    line.toID = id(2);
    seed({a, b, line});
    record.camera = Camera({-10, -10}, 0.5);
    makeView(true);
    ASSERT_EQ(connectors().size(), 1u);
    EXPECT_DOUBLE_EQ(connectors().at(id(3)).lineWidth(), 3);
    controller->setSelection({id(3)});
    EXPECT_DOUBLE_EQ(connectors().at(id(3)).lineWidth(), 4.8);
    // Hits within 8 screen points of the line, at zoom 0.5 16 board points.
    EXPECT_EQ(view->connector(Point{200, 50 + 15}), id(3));
    EXPECT_EQ(view->connector(Point{200, 50 + 17}), std::nullopt);
    // Only one end is removed, yet the connector's shape must go too, since it has nothing left to
    // be drawn to.
    controller->perform("Delete", [&](Transaction& t) { t.remove(id(2)); });
    EXPECT_TRUE(connectors().empty());
}

using OverviewDrawing = CanvasViewFixture;

TEST_F(OverviewDrawing, BitmapSizes) {
    // Scale 2 would give 24,576 × 6000, so the bitmap is held at 6144 wide and the height shrinks
    // in proportion to 1500. Fractions are cut off (20.8 becomes 20, 22.2 becomes 22), and a side
    // never falls below one pixel. Bounds with NaN give a null image.
    EXPECT_EQ(OverviewRenderer::bitmapSize(Rect(0, 0, 12288, 3000), 2), QSize(6144, 1500));
    EXPECT_EQ(OverviewRenderer::bitmapSize(Rect(0, 0, 208, 222), 0.1), QSize(20, 22));
    EXPECT_EQ(OverviewRenderer::bitmapSize(Rect(0, 0, 0.5, 0.5), 1), QSize(1, 1));
    EXPECT_TRUE(OverviewRenderer::draw({{}, Rect(0, 0, kNaN, 10), QColor()}, 1).isNull());
}

TEST_F(OverviewDrawing, PaintsNotesPlainCardsAndMediaByProbes) {
    OverviewRenderer::Snapshot snapshot;
    snapshot.bounds = Rect(0, 0, 600, 214);
    // Three cards side by side, each 200 wide, so each probe below falls into one card: a note
    // filled with its colour, a plain card and a media card whose yellow image covers its blue.
    snapshot.items.push_back({Rect(0, 0, 200, 214), QColor(255, 0, 0), nullptr, true, false});
    snapshot.items.push_back({Rect(200, 0, 200, 214), QColor(0, 255, 0), nullptr, false, false});
    snapshot.items.push_back({Rect(400, 0, 200, 214), QColor(0, 0, 255), solidImage(0xffffff00, 4, 4), false, true});
    QImage image = OverviewRenderer::draw(snapshot, 1);
    ASSERT_EQ(image.size(), QSize(600, 214));
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(300, 78), QColor(0, 255, 0));  // the icon square in the thumbnail area
    EXPECT_EQ(image.pixelColor(300, 200).alpha(), 0);         // nothing outside it
    EXPECT_EQ(image.pixelColor(500, 100), QColor(255, 255, 0));
}

TEST_F(OverviewDrawing, OnlyTheNewestRenderIsShownInEitherOrder) {
    auto renderer = std::make_shared<OverviewRenderer>(loop, workers);
    std::vector<Rect> shown;
    OverviewRenderer::Snapshot first{{}, Rect(0, 0, 10, 10), QColor()};
    OverviewRenderer::Snapshot second{{}, Rect(0, 0, 20, 20), QColor()};
    renderer->render(first, 1, [&](QImage, Rect r) { shown.push_back(r); });
    renderer->render(second, 1, [&](QImage, Rect r) { shown.push_back(r); });
    // Both renders are requested before a worker runs. The workers then draw and the loop
    // delivers, and the result of the first request is dropped because a newer one exists.
    workers->runAll();
    loop->runPending();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], second.bounds);
}

TEST(GridLayerTest, StepsKeepDotsBetween16And40Points) {
    struct Case {
        double zoom;
        double step;
    };
    // The step halves or doubles from 32 until the dots are 16 to 40 points apart on screen: at
    // zoom 0.4 a step of 32 would give 12.8, so 64 gives 25.6; at zoom 2 it would give 64, so 16
    // gives 32.
    for (Case c : {Case{1, 32}, Case{0.4, 64}, Case{0.2, 128}, Case{2, 16}, Case{8, 4}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(GridLayer::step(c.zoom), c.step);
    }
    // 1e-310 is positive and finite, but dots 16 points apart would need a step of 1.6e311, beyond
    // the range of a double.
    for (double bad : {0.0, -1.0, kNaN, kInf, -kInf, 1e-310}) EXPECT_EQ(GridLayer::step(bad), std::nullopt) << bad;
}

TEST(GridLayerTest, DotsSitOnBoardMultiplesOfTheStep) {
    GridLayer grid;
    grid.setBounds(Rect(0, 0, 100, 40));
    // An origin of −10 puts board x = 0 at screen x = 10 and the next dot, one step of 32 further,
    // at 42. Screen x = 26 is board x = 16, half way between them.
    grid.camera = Camera({-10, 0}, 1);
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    grid.draw(painter);
    painter.end();
    EXPECT_LT(image.pixelColor(10, 0).red(), 200);  // board x = 0
    EXPECT_LT(image.pixelColor(42, 0).red(), 200);  // board x = 32
    EXPECT_EQ(image.pixelColor(26, 0).red(), 255);  // between dots
    for (double bad : {0.0, -1.0, kNaN, kInf, 1e-310}) {
        grid.camera.zoom = bad;
        QImage blank(100, 40, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        QPainter p(&blank);
        grid.draw(p);  // returns at once
        p.end();
        // This pixel held a dot with the good camera, so white here means that nothing was drawn.
        EXPECT_EQ(blank.pixelColor(10, 0).red(), 255);
    }
}

// Rows of dots are copied from strips drawn once: each dot must still land and
// blend exactly where drawing it alone puts it, whatever the sub-pixel offsets.
TEST(GridLayerTest, DotsCopiedInRowsLookLikeEachDrawnAlone) {
    struct Case {
        Point origin;
        double zoom;
    };
    // The odd origins put dots between pixels. With origin −13.3 at zoom 1, board x = 0 falls at
    // 13.3 points, which is 26.6 pixels at the painter's scale of 2, so its edges have to blend.
    for (Case c : {Case{{0, 0}, 1}, Case{{-13.3, -27.9}, 1}, Case{{-950.4, -50.3}, 1.3}, Case{{250.7, 330.1}, 1.9},
                   Case{{-40.6, 17.2}, 0.72}}) {
        SCOPED_TRACE(::testing::Message() << c.origin.x << ", " << c.origin.y << " zoom " << c.zoom);
        GridLayer grid;
        grid.setBounds(Rect(0, 0, 640, 400));
        grid.camera = Camera(c.origin, c.zoom);
        grid.dotColor = LayerColor::rgb(0.2, 0.3, 0.4, 0.35);
        auto canvas = [] {
            QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(240, 238, 230));
            return image;
        };
        QImage drawn = canvas(), alone = canvas();
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(2, 2);
            grid.draw(painter);
        }
        {
            // Same hint and scale as above, so a difference can come only from how the dots are
            // placed and copied.
            QPainter painter(&alone);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(2, 2);
            double step = *GridLayer::step(c.zoom);
            double half = GridLayer::kDotSide / 2;
            // Starts at the multiple of the step at or before the origin, since floor rounds down
            // for negative values too: −13.3 with step 32 starts at −32. Going 20 points past the
            // right and bottom edges includes dots that reach in from outside.
            for (double bx = std::floor(c.origin.x / step) * step; (bx - c.origin.x) * c.zoom < 660; bx += step)
                for (double by = std::floor(c.origin.y / step) * step; (by - c.origin.y) * c.zoom < 420; by += step)
                    painter.fillRect(QRectF((bx - c.origin.x) * c.zoom - half, (by - c.origin.y) * c.zoom - half,
                                            GridLayer::kDotSide, GridLayer::kDotSide),
                                     grid.dotColor.toQColor());
        }
        int largest = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                QRgb p = drawn.pixel(x, y), q = alone.pixel(x, y);
                // The greatest difference in one colour channel over the whole image. Alpha is
                // left out because both canvases start opaque.
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        // One step of 255 is allowed for rounding when the translucent dots are blended.
        EXPECT_LE(largest, 1);
    }
}

}  // namespace tesselwick::testing

namespace tesselwick::testing {

using CanvasViewChanges = CanvasViewFixture;

TEST_F(CanvasViewChanges, DeletedItemsLoseTheirLayersAndKindChangesGetFreshOnes) {
    record.camera = Camera({-10, -10}, 1);
    seed({note(1, Rect(0, 0, 100, 100)), note(2, Rect(200, 0, 100, 100))});
    makeView(true);
    auto first = liveLayers().at(id(1));
    controller->perform("Delete", [&](Transaction& t) { t.remove(id(1)); });
    EXPECT_FALSE(liveLayers().count(id(1)));
    // A released layer goes to the back of its kind's pool, where it waits to be reused.
    EXPECT_EQ(pooled(ItemKind::note).back(), first);

    // Pools are kept per kind, so an item that changes its kind must get a layer of the new kind
    // instead of keeping its old one.
    controller->perform("Kind", [&](Transaction& t) {
        t.update(id(2), [](CanvasItem& item) { item.kind = ItemKind::label; });
    });
    ASSERT_TRUE(liveLayers().count(id(2)));
    EXPECT_EQ(liveLayers().at(id(2))->kind, ItemKind::label);
}

TEST_F(CanvasViewChanges, CollapsingAGroupSweepsItsMembersAndAnEmptySetStillCulls) {
    record.camera = Camera({-10, -10}, 1);
    seed({region(1, Rect(0, 0, 600, 400)), file(2, Rect(20, 60, 200, 214), id(1)), note(3, Rect(700, 0, 100, 100))});
    makeView(true);
    ASSERT_TRUE(liveLayers().count(id(2)));
    controller->perform("Collapse", [&](Transaction& t) {
        t.update(id(1), [](CanvasItem& item) { item.isCollapsed = true; });
    });
    EXPECT_FALSE(liveLayers().count(id(2)));
    EXPECT_TRUE(liveLayers().count(id(1)));

    CanvasViewTestAccess::loseLayer(*view, id(3));  // a layer lost without the pools knowing
    // No item is named as changed, so just the culling that follows a change can notice that note
    // 3 is in view without a layer.
    view->itemsChanged({});
    EXPECT_TRUE(liveLayers().count(id(3)));
    // If the overview were on, it would have to be marked for redrawing. With three items at zoom
    // 1 it is off, and the second half holds.
    EXPECT_TRUE(overview().isDirty() || !overview().isOn());
}

TEST_F(CanvasViewChanges, OnlyTheFirstChangeAfterAnimateNextAnimates) {
    record.camera = Camera({-10, -10}, 1);
    seed({note(1, Rect(0, 0, 100, 100))});
    makeView(true);
    view->animateNextChange(0.6);
    EXPECT_TRUE(CanvasViewTestAccess::changeAnimation(*view).isRequested());
    controller->perform("Move", [&](Transaction& t) {
        t.update(id(1), [](CanvasItem& item) { item.frame.origin.x = 50; });
    });
    // The request is spent by the first change, whether or not its animation has finished.
    EXPECT_FALSE(CanvasViewTestAccess::changeAnimation(*view).isRequested());
    EXPECT_TRUE(liveLayers().at(id(1))->hasAnimations());
    // The virtual clock has not moved, so the first animation is still attached. Without removing
    // it, the last check could not tell it from a new one.
    liveLayers().at(id(1))->removeAllAnimations();
    controller->perform("Move", [&](Transaction& t) {
        t.update(id(1), [](CanvasItem& item) { item.frame.origin.x = 90; });
    });
    EXPECT_FALSE(liveLayers().at(id(1))->hasAnimations());
}

TEST_F(CanvasViewChanges, ReducedMotionNeverAnimates) {
    struct MotionlessWorkspace final : Workspace {
        bool open(const std::string&) override { return true; }
        void reveal(const std::vector<std::string>&) override {}
        bool moveToTrash(const std::string&) override { return false; }
        bool reduceMotion() const override { return true; }
    };
    // Must be set before makeView, because the canvas receives its workspace when it is
    // constructed.
    canvasWorkspace = std::make_shared<MotionlessWorkspace>();
    record.camera = Camera({-10, -10}, 1);
    seed({note(1, Rect(0, 0, 100, 100))});
    makeView(true);
    view->animateNextChange(0.25);
    // Reduced motion refuses the request itself, while the duration is still stored.
    EXPECT_FALSE(CanvasViewTestAccess::changeAnimation(*view).isRequested());
    EXPECT_EQ(CanvasViewTestAccess::changeAnimation(*view).duration(), 0.25);
    view->zoom(Rect(0, 0, 100, 100), true, 1);  // jumps and saves at once
    EXPECT_EQ(controller->record.get().camera, view->camera());
    EXPECT_FALSE(CanvasViewTestAccess::cameraAnimator(*view).isAnimating());
}

TEST_F(CanvasViewChanges, EntryPointsDoNothingOnceTheControllerIsGone) {
    record.camera = Camera({-10, -10}, 1);
    seed({note(1, Rect(0, 0, 100, 100))});
    makeView(true);
    std::size_t live = liveLayers().size();
    // From here on the view is alone, and each entry point below must cope without a board.
    controller.reset();
    view->itemsChanged({id(1)});
    view->refreshFileInfo();
    view->zoomToFit(false);
    view->focus(id(1));
    view->setCamera(Camera({500, 500}, 2), true);  // still applied to the layers
    EXPECT_EQ(view->camera(), Camera({500, 500}, 2));
    // At the new camera the note lies far outside the view, yet its layer stays: without the
    // controller the layers are not culled.
    EXPECT_EQ(liveLayers().size(), live);
}

}  // namespace tesselwick::testing

namespace tesselwick::testing {

using CanvasViewThumbnails = CanvasViewFixture;

TEST_F(CanvasViewThumbnails, RebindKeepsTheThumbnailAndAnAnswerForAnOldSizeIsIgnored) {
    record.camera = Camera({-10, -10}, 1);
    seed({file(1, Rect(0, 0, 200, 214))});
    makeView(true);
    auto layer = liveLayers().at(id(1));
    // Laid out before it was shown, the view asked for scale 2's size first.
    std::size_t asked = thumbnailSource->started.size();
    // A copy of the key, taken so that it can be compared after the layer's own key has changed.
    auto small = *layer->thumbnailKey;
    EXPECT_EQ(small.size, ThumbnailProvider::Size::small);
    PixelImagePointer first = solidImage(0xff0000ff, 8, 8);
    thumbnailSource->answer(asked - 1, first);
    loop->runPending();
    ASSERT_EQ(layer->currentImage(), first);

    view->refreshFileInfo();  // a rebind to the same item
    EXPECT_EQ(layer->thumbnailKey, small);
    EXPECT_EQ(layer->currentImage(), first);

    view->setCamera(Camera({-10, -10}, 4), true);  // 214 × 4 points wants the large size
    // Exactly one more request: neither the answered small image nor the rebind caused another.
    ASSERT_EQ(thumbnailSource->started.size(), asked + 1);
    EXPECT_EQ(layer->thumbnailKey->size, ThumbnailProvider::Size::large);
    view->setCamera(Camera({-10, -10}, 1), true);  // back: the small key is cached and shown at once
    EXPECT_EQ(layer->thumbnailKey, small);
    // Checked before the loop runs again, so the image must come straight from the cache.
    EXPECT_EQ(layer->currentImage(), first);
    // The large request was withdrawn; its late answer changes nothing.
    thumbnailSource->answer(asked, solidImage(0xffff0000, 8, 8));
    loop->runPending();
    EXPECT_EQ(layer->currentImage(), first);
}

TEST_F(CanvasViewThumbnails, NotesAndLabelsTakeTheirColours) {
    record.camera = Camera({-10, -10}, 1);
    CanvasItem pink = note(2, Rect(200, 0, 100, 100));
    pink.color = CanvasColor::pink;
    CanvasItem plainLabel = label(3, Rect(0, 200, 100, 30));
    seed({note(1, Rect(0, 0, 100, 100)), pink, plainLabel});
    makeView(true);
    // A note without a colour of its own gets this yellow. The label differs from both notes: its
    // colour goes to the text, taken from the palette.
    expectColorNear(liveLayers().at(id(1))->backgroundColor(), 1.0, 0.84, 0.30);
    RGBColor rgb = canvasColorRGB(CanvasColor::pink);
    expectColorNear(liveLayers().at(id(2))->backgroundColor(), rgb.red, rgb.green, rgb.blue);
    EXPECT_EQ(liveLayers().at(id(3))->body->foregroundColor(), layerColor(viewPalette().text));
}

TEST_F(OverviewDrawing, MediaCardsFillTheirFrameFromTheImagesMiddle) {
    // A 4 × 2 image: left half red, right half blue; a square frame shows its middle 2 × 2.
    std::vector<std::uint8_t> bytes(4 * 2 * 4);
    auto* words = reinterpret_cast<std::uint32_t*>(bytes.data());
    // Each word is one pixel as alpha, red, green and blue. Four pixels of four bytes make the row
    // length of 16 passed below.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) words[y * 4 + x] = x < 2 ? 0xffff0000 : 0xff0000ff;
    PixelImagePointer image = PixelImage::make(4, 2, 16, std::move(bytes));
    for (double scale : {1.0, 0.05}) {  // rounded corners and sub-pixel ones
        SCOPED_TRACE(scale);
        OverviewRenderer::Snapshot snapshot{{{Rect(0, 0, 400, 400), QColor(0, 255, 0), image, false, true}},
                                            Rect(0, 0, 400, 400), QColor()};
        QImage drawn = OverviewRenderer::draw(snapshot, scale);
        int side = drawn.width();
        // The probes lie half way down, at a quarter and three quarters of the width, away from
        // the rounded corners and the border between the colours. At scale 0.05 the bitmap is 20
        // pixels wide, so they fall at x = 5 and x = 15.
        EXPECT_EQ(drawn.pixelColor(side / 4, side / 2), QColor(255, 0, 0));
        EXPECT_EQ(drawn.pixelColor(3 * side / 4, side / 2), QColor(0, 0, 255));
    }
}

}  // namespace tesselwick::testing

namespace tesselwick::testing {

using CanvasViewFitting = CanvasViewFixture;

TEST_F(CanvasViewFitting, FocusOpensOnlyTheCollapsedAncestorsAndFramesTheCard) {
    CanvasItem outer = region(1, Rect(0, 0, 1000, 800));
    outer.isCollapsed = true;
    CanvasItem inner = region(2, Rect(50, 50, 600, 500));
    inner.parentID = id(1);
    seed({outer, inner, file(3, Rect(100, 100, 200, 214), id(2)), file(4, Rect(3000, 0, 200, 214))});
    record.camera = Camera({-10, -10}, 1);
    makeView(true);
    view->focus(id(4));  // visible: no group changes
    EXPECT_TRUE(controller->document().find(id(1))->isCollapsed);
    // Card 3 sits in the open inner group, but the collapsed outer one hides it, so focus must
    // look beyond the direct parent.
    view->focus(id(3));
    EXPECT_FALSE(controller->document().find(id(1))->isCollapsed);
    EXPECT_FALSE(controller->document().find(id(2))->isCollapsed);
    loop->advance(1);
    // The frame leaves 1.5 card widths on each side and 1.2 card heights above and below: 200 × (1
    // + 2 × 1.5) = 800 wide and 214 × (1 + 2 × 1.2) = 214 × 3.4 high.
    Camera expected = Camera::fitting(Rect(100 - 300, 100 - 1.2 * 214, 800, 214 * 3.4), Rect(0, 0, 1280, 800), 60, 1.2);
    EXPECT_EQ(view->camera(), expected);
}

TEST_F(CanvasViewFitting, ZoomToSelectionFallsBackToAllContent) {
    seed({file(1, Rect(0, 0, 200, 214)), file(2, Rect(2000, 1000, 200, 214))});
    record.camera = Camera({-10, -10}, 1);
    makeView(true);
    controller->setSelection({id(2)});
    view->zoomToSelection();
    loop->advance(1);
    EXPECT_EQ(view->camera(), Camera::fitting(Rect(2000, 1000, 200, 214), Rect(0, 0, 1280, 800), 60, 2));
    controller->perform("Delete", [&](Transaction& t) { t.remove(id(2)); });
    // The selection names a card that no longer exists, so it has no frame to zoom to. Card 1 is
    // all that is left, and its frame is the whole content.
    controller->setSelection({id(2)});
    view->zoomToSelection();
    loop->advance(1);
    EXPECT_EQ(view->camera(), Camera::fitting(Rect(0, 0, 200, 214), Rect(0, 0, 1280, 800), 60, 1.5));
}

TEST_F(CanvasViewFitting, FitsUseTheSafeAreaOnlyWhenItIsLargerThan200Points) {
    seed({file(1, Rect(0, 0, 200, 214))});
    record.camera = Camera({-10, -10}, 1);
    makeView(true);
    struct Case {
        QMargins insets;
        Rect viewport;
    };
    // The margins are left, top, right and bottom. An inset of 1080 leaves 1280 − 1080 = 200,
    // which is not more than 200, so the whole view is used; 1079 leaves 201 and counts. The last
    // case leaves 800 − 600 = 200 in height, so the rule holds for both directions.
    for (const Case& c : {Case{QMargins(300, 0, 0, 0), Rect(300, 0, 980, 800)},
                          Case{QMargins(0, 0, 1080, 0), Rect(0, 0, 1280, 800)}, Case{QMargins(0, 0, 1079, 0), Rect(0, 0, 201, 800)},
                          Case{QMargins(0, 300, 0, 300), Rect(0, 0, 1280, 800)}}) {
        view->setSafeAreaInsets(c.insets);
        EXPECT_EQ(view->usableViewport(), c.viewport);
        // Fits without animation, so the camera can be compared at once, without advancing the
        // clock.
        view->zoomToFit(false);
        EXPECT_EQ(view->camera(), Camera::fitting(Rect(0, 0, 200, 214), c.viewport, 60, 1.5));
    }
}

}  // namespace tesselwick::testing
