#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "Canvas/OverviewLayer.h"
#include "GestureFixture.h"
#include "Layers/LayerRenderer.h"

namespace tesselwick::testing {

namespace {

QColor colourOf(CanvasColor colour) {
    RGBColor rgb = canvasColorRGB(colour);
    return QColor::fromRgbF(rgb.red, rgb.green, rgb.blue);
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

CanvasItem coloured(CanvasItem item, CanvasColor colour) {
    item.color = colour;
    return item;
}

}  // namespace

// A board far out, shown as one bitmap, under a pointer.
class OverviewGesture : public GestureFixture {
public:
    void openFarOut(const std::vector<CanvasItem>& items) {
        open(items, Camera({-2000, -2000}, 0.05));
        workers->runAll();
        loop->runPending();
        ASSERT_TRUE(overview().isOn());
        ASSERT_FALSE(overviewLayer()->bitmap().isNull());
    }
    // A pointer move, and whatever it left for the workers and the loop.
    void step(Point world) {
        moveTo(world);
        workers->runAll();
        loop->runPending();
    }
    // The colour the window shows at a board point.
    QColor shownAt(Point world) {
        QImage grab = view->grab().toImage();
        Point p = at(world);
        double k = grab.devicePixelRatio();
        return grab.pixelColor(static_cast<int>(p.x * k), static_cast<int>(p.y * k));
    }
    std::uint64_t requests() const { return overview().generation(); }
    std::uint64_t drawn() const { return overview().renderer().drawnCount(); }
};

// Each step of a drag far out would otherwise draw the whole board again.
TEST_F(OverviewGesture, ADragDrawsNoBitmapUntilItEndsThenOne) {
    const Point oldCentre{500, 500}, newCentre{1500, 3500};
    for (bool released : {true, false}) {
        SCOPED_TRACE(released ? "released" : "abandoned");
        openFarOut({note(1, Rect(0, 0, 1000, 1000)), coloured(note(2, Rect(3000, 0, 1000, 1000)), CanvasColor::blue)});
        const std::uint64_t requestsBefore = requests(), drawnBefore = drawn();
        press(oldCentre);
        for (int n = 1; n <= 5; ++n)
            step({oldCentre.x + (newCentre.x - oldCentre.x) * n / 5, oldCentre.y + (newCentre.y - oldCentre.y) * n / 5});
        EXPECT_EQ(requests(), requestsBefore);
        EXPECT_EQ(drawn(), drawnBefore);
        EXPECT_TRUE(near(shownAt(newCentre), colourOf(CanvasColor::yellow))) << "the note where it is now";
        EXPECT_FALSE(near(shownAt(oldCentre), colourOf(CanvasColor::yellow))) << "and not where it was";
        EXPECT_TRUE(near(shownAt({3500, 500}), colourOf(CanvasColor::blue))) << "the bitmap still shows the rest";

        if (released)
            release(newCentre);
        else
            view->abandonGestures();
        EXPECT_EQ(requests(), requestsBefore + 1);
        workers->runAll();
        EXPECT_EQ(drawn(), drawnBefore + 1);
        loop->runPending();
        EXPECT_TRUE(overviewLayer()->holes().empty());
        EXPECT_FALSE(liveLayers().count(id(1))) << "the new bitmap shows the note";
        Point rests = released ? newCentre : oldCentre, left = released ? oldCentre : newCentre;
        EXPECT_TRUE(near(shownAt(rests), colourOf(CanvasColor::yellow)));
        EXPECT_FALSE(near(shownAt(left), colourOf(CanvasColor::yellow)));
        view.reset();
    }
}

// Leaving the moved note out of the bitmap must not cut the note it overlaps.
TEST_F(OverviewGesture, WhatOverlapsAMovedItemStaysWhole) {
    openFarOut({note(1, Rect(0, 0, 1000, 1000)), coloured(note(2, Rect(700, 700, 1000, 1000)), CanvasColor::blue)});
    press({300, 300});
    for (int n = 1; n <= 3; ++n) step({300, 300 + 1200.0 * n});
    EXPECT_TRUE(near(shownAt({850, 850}), colourOf(CanvasColor::blue))) << "where the two overlapped";
    EXPECT_FALSE(near(shownAt({300, 300}), colourOf(CanvasColor::yellow)));
    EXPECT_TRUE(near(shownAt({300, 3900}), colourOf(CanvasColor::yellow)));
}

// Too many moved items for layers: they travel as one piece drawn once, and
// no step asks for a bitmap until the drag ends.
// Rows alternate in colour, and a note left behind lies over the first one's
// place, so a piece or a redrawn area out of place shows.
TEST_F(OverviewGesture, ManyMovedItemsTravelAsOnePieceWithoutABitmapAStep) {
    std::vector<CanvasItem> notes;
    for (int n = 1; n <= 150; ++n)
        notes.push_back(coloured(note(n, Rect((n - 1) % 15 * 1200.0, (n - 1) / 15 * 1200.0, 1000, 1000)),
                                 n % 2 ? CanvasColor::yellow : CanvasColor::green));
    notes.push_back(coloured(note(151, Rect(600, 600, 1000, 1000)), CanvasColor::blue));
    openFarOut(notes);
    IDSet all;
    for (int n = 1; n <= 150; ++n) all.insert(id(n));
    controller->setSelection(all);
    const std::uint64_t requestsBefore = requests();
    press({500, 500});
    for (int n = 1; n <= 3; ++n) moveTo({500, 500 + 400.0 * n});
    EXPECT_EQ(requests(), requestsBefore);
    EXPECT_LE(workers->pending(), 1u);
    EXPECT_EQ(liveCount(ItemKind::note), 0u);
    EXPECT_TRUE(near(shownAt({500, 1700}), colourOf(CanvasColor::yellow))) << "the piece where the notes are now";
    EXPECT_TRUE(near(shownAt({1700, 1700}), colourOf(CanvasColor::green))) << "note 2 beside note 1";
    EXPECT_TRUE(near(shownAt({900, 900}), colourOf(CanvasColor::blue))) << "the note left behind, whole";
    EXPECT_FALSE(near(shownAt({300, 300}), colourOf(CanvasColor::yellow))) << "note 1 left its place";
    release({500, 1700});
    EXPECT_EQ(requests(), requestsBefore + 1);
    workers->runAll();
    loop->runPending();
    EXPECT_TRUE(near(shownAt({500, 1700}), colourOf(CanvasColor::yellow)));
    EXPECT_TRUE(near(shownAt({900, 900}), colourOf(CanvasColor::blue)));
    EXPECT_FALSE(near(shownAt({300, 300}), colourOf(CanvasColor::yellow)));
}

using OverviewQueue = CanvasViewFixture;

// A snapshot overtaken while it waits is let go at once and never drawn, so
// workers that fall behind, or never run, hold one snapshot at most.
TEST_F(OverviewQueue, OnlyTheNewestWaitingSnapshotIsKeptAndDrawn) {
    auto renderer = std::make_shared<OverviewRenderer>(loop, workers);
    PixelImagePointer thumbnail = solidImage(0xff2080e0, 4, 4);
    std::vector<Rect> shown;
    auto ask = [&](double side) {
        OverviewRenderer::Snapshot snapshot{{{Rect(0, 0, 10, 10), QColor(), thumbnail, false, true}},
                                            Rect(0, 0, side, side), QColor()};
        renderer->render(snapshot, 1, [&](QImage, Rect r) { shown.push_back(r); });
    };
    for (int n = 1; n <= 1000; ++n) ask(n);
    EXPECT_EQ(thumbnail.use_count(), 2) << "ours and the one waiting snapshot's";
    EXPECT_EQ(workers->pending(), 1u);
    workers->runAll();
    loop->runPending();
    EXPECT_EQ(renderer->drawnCount(), 1u);
    EXPECT_EQ(shown, std::vector<Rect>{Rect(0, 0, 1000, 1000)});

    for (double side : {10.0, 20.0, 30.0}) ask(side);
    workers->runAll();
    loop->runPending();
    EXPECT_EQ(renderer->drawnCount(), 2u);
    EXPECT_EQ(shown.back(), Rect(0, 0, 30, 30));
    EXPECT_EQ(thumbnail.use_count(), 1);
}

// The bitmap drawn around its holes, on each way the engine draws contents:
// pixel for pixel, from a scaled copy, and resampled. Outside the holes the
// pixels are those of the whole bitmap.
TEST(OverviewLayerTest, LeavesOutOnlyItsHoles) {
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(200, 30, 30));
    for (int x = 0; x < 100; x += 7) bitmap.setPixelColor(x, x, QColor(30, 30, 200));
    const Rect hole(40, 40, 20, 20);
    for (double scale : {1.0, 0.5, 12.0}) {
        SCOPED_TRACE(scale);
        auto paint = [&](std::vector<Rect> holes) {
            auto layer = OverviewLayer::make();
            layer->setFrame(Rect(0, 0, 100, 100));
            layer->setBitmap(bitmap);
            layer->setHoles(std::move(holes));
            int side = static_cast<int>(100 * scale);
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.scale(scale, scale);
            LayerRenderer::render(painter, *layer, 0);
            painter.end();
            return image;
        };
        QImage whole = paint({}), cut = paint({hole});
        // The hole's pixels, and a pixel around them that a resampled bitmap may bleed into.
        QRect inside = QRectF(hole.origin.x * scale, hole.origin.y * scale, hole.size.width * scale,
                              hole.size.height * scale)
                           .toAlignedRect();
        QRect reach = inside.adjusted(-1, -1, 1, 1);
        int changed = 0, shownInHole = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                if (inside.contains(x, y))
                    shownInHole += qAlpha(cut.pixel(x, y)) != 0;
                else if (!reach.contains(x, y))
                    changed += whole.pixel(x, y) != cut.pixel(x, y);
            }
        EXPECT_EQ(shownInHole, 0);
        EXPECT_EQ(changed, 0);
        EXPECT_NE(qAlpha(whole.pixel(inside.center())), 0);
    }
}

namespace {

// Renders `layer` onto a clear 100×100 image and checks its probed pixels.
void expectRendered(const Layer& layer, const std::vector<std::pair<QPoint, QColor>>& probes) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LayerRenderer::render(painter, layer, 0);
    painter.end();
    for (const auto& [at, color] : probes) EXPECT_EQ(image.pixelColor(at), color) << at.x() << ", " << at.y();
}

}  // namespace

// Patches on the bitmap's own pixels, frame after frame on one layer: each
// shows its own pixels only, clear where it has none (no image, or a smaller
// one), and the bitmap comes back where a patch went, in whatever order they come.
TEST(OverviewLayerTest, PatchesInPlaceShowOnlyTheirOwnPixelsThroughChanges) {
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(200, 30, 30));
    auto filled = [](QSize size, QColor color) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        return image;
    };
    auto patch = [](QRect pixels, QImage image) {
        return OverviewLayer::Patch{Rect(pixels.x(), pixels.y(), pixels.width(), pixels.height()), pixels,
                                    std::move(image)};
    };
    const QRect a(10, 10, 20, 20), b(50, 10, 20, 20), c(10, 50, 20, 20), d(50, 50, 20, 20);
    const QImage green = filled(a.size(), Qt::green), blue = filled(a.size(), Qt::blue);
    const QImage clear = filled(b.size(), Qt::transparent), small = filled(QSize(10, 10), Qt::green);
    struct Frame {
        const char* what;
        std::vector<OverviewLayer::Patch> patches;
        std::vector<std::pair<QPoint, QColor>> probes;
    };
    const QColor red(200, 30, 30), none(0, 0, 0, 0);
    const Frame frames[] = {
        {"four patches",
         {patch(a, green), patch(b, clear), patch(c, QImage()), patch(d, small)},
         {{{20, 20}, Qt::green}, {{60, 20}, none}, {{20, 60}, none}, {{52, 52}, Qt::green}, {{65, 65}, none},
          {{40, 40}, red}}},
        {"one redrawn, two gone",
         {patch(a, blue), patch(d, small)},
         {{{20, 20}, Qt::blue}, {{60, 20}, red}, {{20, 60}, red}, {{52, 52}, Qt::green}, {{65, 65}, none}}},
        {"the last gone", {patch(a, blue)}, {{{20, 20}, Qt::blue}, {{65, 65}, red}}},
        {"one new before it", {patch(b, clear), patch(a, blue)}, {{{20, 20}, Qt::blue}, {{60, 20}, none}}},
        {"the two swapped", {patch(a, blue), patch(b, clear)}, {{{20, 20}, Qt::blue}, {{60, 20}, none}}},
        {"none", {}, {{{20, 20}, red}, {{60, 20}, red}}},
    };
    auto layer = OverviewLayer::make();
    layer->setFrame(Rect(0, 0, 100, 100));
    layer->setBitmap(bitmap);
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        layer->setPatches(frame.patches);
        expectRendered(*layer, frame.probes);
    }
}

// Holes that open, move and close while the patches stay, frame after frame
// on one layer: the bitmap comes back wherever a hole was.
TEST(OverviewLayerTest, HolesThatMoveOrCloseUnderStandingPatchesShowTheBitmapAgain) {
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(200, 30, 30));
    QImage green(20, 20, QImage::Format_ARGB32_Premultiplied);
    green.fill(Qt::green);
    const QRect a(10, 10, 20, 20);
    const std::vector<OverviewLayer::Patch> patches = {{Rect(10, 10, 20, 20), a, green}};
    struct Frame {
        const char* what;
        std::vector<Rect> holes;
        std::vector<std::pair<QPoint, QColor>> probes;
    };
    const QColor red(200, 30, 30), none(0, 0, 0, 0);
    const Frame frames[] = {
        {"a hole opens", {Rect(50, 50, 20, 20)}, {{{60, 60}, none}, {{20, 20}, Qt::green}, {{60, 20}, red}}},
        {"it moves", {Rect(50, 10, 20, 20)}, {{{60, 60}, red}, {{60, 20}, none}, {{20, 20}, Qt::green}}},
        {"it closes", {}, {{{60, 60}, red}, {{60, 20}, red}, {{20, 20}, Qt::green}}},
    };
    auto layer = OverviewLayer::make();
    layer->setFrame(Rect(0, 0, 100, 100));
    layer->setBitmap(bitmap);
    layer->setPatches(patches);
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        layer->setHoles(frame.holes);
        expectRendered(*layer, frame.probes);
    }
}

// A group's header as laid out: its room, and where and how large its header is.
struct HeaderLook {
    TitleSpace space;
    Point position;
    Transform3D transform;
    friend bool operator==(const HeaderLook&, const HeaderLook&) = default;
};

HeaderLook headerLook(const ItemLayer& layer) {
    return {layer.titleSpace, layer.header->position(), layer.header->transform()};
}

// A card dragged far out above a group beside and below its own, which
// nothing else limits: each step lays that group's header out as measuring
// every group again would. Out of a grid group the step animates and the
// group closes up behind the card; out of a plain group it does not.
TEST_F(OverviewGesture, ADragPastANeighbourGroupLeavesItsHeaderAsAFullRefreshWould) {
    struct Case {
        const char* name;
        CanvasItem dragged;
    };
    CanvasItem plainNote = note(2, Rect(20, 60, 300, 200), id(1));
    for (const Case& c : {Case{"from a grid", file(2, Rect(20, 60, 200, 214), id(1))}, Case{"from a plain group", plainNote}}) {
        SCOPED_TRACE(c.name);
        view.reset();
        controller.reset();
        openFarOut({region(1, Rect(0, 0, 2000, 1500)), c.dragged, region(3, Rect(6000, 3000, 2000, 1500)),
                    file(4, Rect(6020, 3060, 200, 214), id(3))});
        ASSERT_TRUE(liveLayers().count(id(3)));
        const double resting = liveLayers().at(id(3))->titleSpace.vertical;
        EXPECT_EQ(resting, 5000);
        press(c.dragged.frame.center());
        bool narrowed = false;
        for (Point to : {Point{3000, 1200}, Point{6500, 2300}, Point{7000, 2700}, Point{8600, 2600}, Point{9500, 900}}) {
            SCOPED_TRACE(to.y);
            step(to);
            const ItemLayer& below = *liveLayers().at(id(3));
            const HeaderLook stepped = headerLook(below);
            narrowed = narrowed || stepped.space.vertical < resting;
            view->refreshTitleSpace();
            EXPECT_EQ(headerLook(below), stepped);
        }
        EXPECT_TRUE(narrowed) << "the card passed close above the group";
        release({9500, 900});
        loop->runPending();
        const HeaderLook released = headerLook(*liveLayers().at(id(3)));
        view->refreshTitleSpace();
        EXPECT_EQ(headerLook(*liveLayers().at(id(3))), released);
    }
}

// Far out every group has a layer; a step measures the few whose room it can
// change, not all of them.
TEST_F(OverviewGesture, AStepMeasuresOnlyTheGroupsItCanAffect) {
    std::vector<CanvasItem> items;
    constexpr int kGroups = 40;
    for (int g = 0; g < kGroups; ++g) {
        Rect frame((g % 8) * 2600.0, (g / 8) * 2000.0, 2000, 1500);
        items.push_back(region(100 + g, frame));
        items.push_back(file(200 + g, Rect(frame.origin.x + 20, frame.origin.y + 60, 200, 214), id(100 + g)));
    }
    openFarOut(items);
    int groupLayers = 0;
    for (const auto& [id, layer] : liveLayers()) groupLayers += layer->kind == ItemKind::region;
    ASSERT_EQ(groupLayers, kGroups);
    const Point start{2600 + 120, 2000 + 167};
    press(start);
    step({start.x + 700, start.y + 300});  // the live move starts
    for (int n = 1; n <= 4; ++n) {
        const std::size_t before = following().titleSpaces.recordedCount();
        step({start.x + 700 + 150.0 * n, start.y + 300 + 100.0 * n});
        const std::size_t measured = following().titleSpaces.recordedCount() - before;
        EXPECT_GE(measured, 1u) << "the moved card's own group at least";
        EXPECT_LE(measured, 8u) << "step " << n;
    }
    release({start.x + 1300, start.y + 700});
}

}  // namespace tesselwick::testing
