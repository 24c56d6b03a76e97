// The canvas view on a board of 20,000 cards (100 groups of 200), rendered at
// scale 2 into a 2560 × 1600 image: a frame is a 20-point pan (notify on)
// followed by painting the root, at overview zoom and at zoom 1, against
// painting the same tree without a camera change; the overview bitmap
// against a bare QPainter loop filling the same rectangles and images; and
// one step of dragging a card at overview zoom with all it sets off, on this
// board and on boards of 2,000 and 100,000 cards; and, on those boards, a
// card swept down its group's rows and a selected group dragged whole, with
// the clock moving on a frame a step.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <map>

#include "CanvasBench.h"
#include "Layers/LayerRenderer.h"
#include "Support/CanvasViewTestAccess.h"
#include "System/PixelImageQt.h"

namespace {

using namespace tesselwick;

struct Board : bench::CanvasBench {
    Rect content;

    explicit Board(int groups = 100)
        : CanvasBench(std::make_shared<bench::InstantThumbnails>(), bench::groupsOf200(groups), Camera({-1, -1}, 1)) {
        content = *controller->document().contentBounds();
    }

    void settle() {
        loop->advance(1);
        workers->runAll();
        loop->runPending();
    }

    void mouse(QEvent::Type type, Point world, Qt::MouseButton button, Qt::MouseButtons buttons) {
        Point p = view->camera().toView(world);
        QPointF local(p.x, p.y);
        QMouseEvent event(type, local, local, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
};

// Made on first use, released before the application object goes.
std::unique_ptr<Board>& boardSlot() {
    static std::unique_ptr<Board> instance;
    return instance;
}

Board& board() {
    if (!boardSlot()) boardSlot() = std::make_unique<Board>();
    return *boardSlot();
}

// Boards of other sizes, by their number of groups, made on first use too.
std::map<int, std::unique_ptr<Board>>& sizedBoards() {
    static std::map<int, std::unique_ptr<Board>> boards;
    return boards;
}

Board& boardOf(int groups) {
    auto& slot = sizedBoards()[groups];
    if (!slot) slot = std::make_unique<Board>(groups);
    return *slot;
}

QImage& frameImage() {
    static QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void paintRoot(CanvasView& view) {
    QImage& image = frameImage();
    // As the window paints it: a view that paints every pixel opaque is not cleared first.
    if (!view.testAttribute(Qt::WA_OpaquePaintEvent)) image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    LayerRenderer::render(painter, *view.rootLayer(), 0);
}

Camera startCamera(bool overview, const Board& b = board()) {
    if (overview) return Camera::fitting(b.content, Rect(0, 0, 1280, 800), 0, 1);
    return Camera({0, 0}, 1);
}

void panFrames(benchmark::State& state, bool overview) {
    Board& b = board();
    Camera camera = startCamera(overview);
    b.view->setCamera(camera, true);
    b.settle();
    for (int warm = 0; warm < 20; ++warm) paintRoot(*b.view);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over several card widths, so layers come and go.
        int offset = (step++ % 120) - 60;
        Camera moved = camera;
        moved.origin.x += offset * 20 / camera.zoom;
        b.view->setCamera(moved, true);
        paintRoot(*b.view);
    }
}

void stillFrames(benchmark::State& state, bool overview) {
    Board& b = board();
    b.view->setCamera(startCamera(overview), true);
    b.settle();
    for (auto _ : state) paintRoot(*b.view);
}

void BM_PanOverview(benchmark::State& state) { panFrames(state, true); }
void BM_StillOverview(benchmark::State& state) { stillFrames(state, true); }
void BM_PanZoom1(benchmark::State& state) { panFrames(state, false); }
void BM_StillZoom1(benchmark::State& state) { stillFrames(state, false); }

// The overview snapshot of the whole board, as the view takes it.
OverviewRenderer::Snapshot boardSnapshot() {
    Board& b = board();
    OverviewRenderer::Snapshot snapshot;
    PixelImagePointer thumb = PixelImage::make(256, 256, 1024, std::vector<std::uint8_t>(256 * 1024, 0x80));
    for (const auto& [id, item] : b.controller->document().items()) {
        if (item.kind != ItemKind::file) continue;
        bool media = item.path->ends_with(".jpg");
        snapshot.items.push_back({item.frame, QColor(120, 140, 200), thumb, false, media});
    }
    snapshot.bounds = b.content.insetBy(-4, -4);
    return snapshot;
}

constexpr double kOverviewScale = 2.0 * 1280 / 46000;

void BM_OverviewDraw(benchmark::State& state) {
    OverviewRenderer::Snapshot snapshot = boardSnapshot();
    for (auto _ : state) benchmark::DoNotOptimize(OverviewRenderer::draw(snapshot, kOverviewScale));
}

// The same rectangles filled and images drawn, with no clipping or layout.
void BM_OverviewBareLoop(benchmark::State& state) {
    OverviewRenderer::Snapshot snapshot = boardSnapshot();
    double k = 0;
    QSize size = OverviewRenderer::bitmapSize(snapshot.bounds, kOverviewScale, &k);
    QImage thumb = qImage(snapshot.items.front().image);
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(k, k);
        painter.translate(-snapshot.bounds.origin.x, -snapshot.bounds.origin.y);
        for (const auto& element : snapshot.items) {
            QRectF r(element.frame.origin.x, element.frame.origin.y, element.frame.size.width, element.frame.size.height);
            painter.drawImage(r, thumb);
        }
        painter.end();
        benchmark::DoNotOptimize(image);
    }
}

// The first card of "Group 1", the second group of the top row.
const CanvasItem& firstCardOfSecondGroup(const BoardDocument& document) {
    const CanvasItem* found = nullptr;
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::file || !item.parentID) continue;
        const CanvasItem* group = document.find(*item.parentID);
        if (!group || group->text != "Group 1") continue;
        if (!found || BoardDocument::readsBefore(item, *found)) found = &item;
    }
    return *found;
}

// What a drag step's measure takes in.
enum class Timed { step, stepAndFrame, frame };

// A drag step at overview zoom under `camera`: the pointer move, the tasks
// and the background work it leaves, and (as `timed` says) the next frame. The
// card goes 60 points back and forth, between two slots of its group's grid;
// the gesture is cancelled at the end.
void dragSteps(benchmark::State& state, Board& b, const Camera& camera, const CanvasItem& card, Timed timed) {
    b.view->setCamera(camera, true);
    b.settle();
    Point start = card.frame.center();
    b.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Point at{start.x + 400, start.y};
    b.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    b.settle();
    paintRoot(*b.view);
    const CanvasOverview& overview = CanvasViewTestAccess::overview(*b.view);
    const std::uint64_t requests = overview.generation();
    int step = 0;
    for (auto _ : state) {
        if (timed == Timed::frame) state.PauseTiming();
        Point next{at.x + (step++ % 2 ? 0 : 60), at.y};
        b.mouse(QEvent::MouseMove, next, Qt::NoButton, Qt::LeftButton);
        b.loop->runPending();
        b.workers->runAll();
        b.loop->runPending();
        if (timed == Timed::frame) state.ResumeTiming();
        if (timed != Timed::step) paintRoot(*b.view);
    }
    state.counters["bitmaps"] = benchmark::Counter(static_cast<double>(overview.generation() - requests),
                                                   benchmark::Counter::kAvgIterations);
    state.counters["layers"] = static_cast<double>(CanvasViewTestAccess::layers(*b.view).size());
    b.view->abandonGestures();
    b.settle();
}

// On the board of 20,000 cards, all of it in view, dragging the first card of
// "Group 1" (chosen by place, as ids differ from run to run); with argument 1
// the next frame is painted too, and with argument 2 only that frame is timed,
// to set beside a still frame.
void BM_OverviewDragStep(benchmark::State& state) {
    Board& b = board();
    dragSteps(state, b, startCamera(true, b), firstCardOfSecondGroup(b.controller->document()),
              static_cast<Timed>(state.range(0)));
}

// The same step, without painting, on a board of the given number of cards:
// always the first card of the same group, at the zoom that shows the whole
// board of 20,000 cards, centred on it. The step costs what it changed,
// whatever the board holds.
void BM_OverviewDragStepByCards(benchmark::State& state) {
    Board& b = boardOf(static_cast<int>(state.range(0) / 200));
    const CanvasItem& card = firstCardOfSecondGroup(b.controller->document());
    Camera camera = startCamera(true, board());
    Size seen{1280 / camera.zoom, 800 / camera.zoom};
    camera.origin = {card.frame.midX() - seen.width / 2, card.frame.midY() - seen.height / 2};
    dragSteps(state, b, camera, card, Timed::step);
}

// A gesture at overview zoom on a board of `cards`, under the zoom that shows
// the whole board of 20,000 cards, centred on the second group of the top
// row: pressed at `start`, then one pointer move a step to `path(step)`, the
// clock moving on 1/60 s with it as in the app, with the tasks, timers and
// background work the step leaves. The gesture is cancelled at the end.
void gestureSteps(benchmark::State& state, Board& b, Point start, const std::function<Point(int)>& path) {
    const BoardDocument& document = b.controller->document();
    const CanvasItem& group = *document.find(*firstCardOfSecondGroup(document).parentID);
    Camera camera = startCamera(true, board());
    Size seen{1280 / camera.zoom, 800 / camera.zoom};
    camera.origin = {group.frame.midX() - seen.width / 2, group.frame.midY() - seen.height / 2};
    b.view->setCamera(camera, true);
    b.settle();
    b.mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    auto stepTo = [&](Point at) {
        b.mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        b.loop->advance(1.0 / 60);
        b.workers->runAll();
        b.loop->runPending();
    };
    // Past the threshold, and round the path once, so the first steps pay for no start.
    for (int warm = 0; warm < 40; ++warm) stepTo(path(warm));
    const CanvasOverview& overview = CanvasViewTestAccess::overview(*b.view);
    const std::uint64_t requests = overview.generation();
    std::size_t timers = 0;
    int step = 40;
    for (auto _ : state) {
        stepTo(path(step++));
        timers = std::max(timers, b.loop->pendingTimers());
    }
    state.counters["bitmaps"] = benchmark::Counter(static_cast<double>(overview.generation() - requests),
                                                   benchmark::Counter::kAvgIterations);
    state.counters["layers"] = static_cast<double>(CanvasViewTestAccess::layers(*b.view).size());
    state.counters["timers"] = static_cast<double>(timers);
    b.view->abandonGestures();
    b.settle();
}

constexpr double kSweepStep = 117;

// 117 points a step down the group's first column and back up: the card
// crosses a row every other step, and the grid reflows around it.
void BM_OverviewSweepStep(benchmark::State& state) {
    Board& b = boardOf(static_cast<int>(state.range(0) / 200));
    const CanvasItem& card = firstCardOfSecondGroup(b.controller->document());
    const Point start = card.frame.center();
    const int down = 19;  // ten rows of 234 points
    gestureSteps(state, b, start, [start, down](int step) {
        int leg = step % (2 * down);
        int reach = leg < down ? leg : 2 * down - leg;
        return Point{start.x, start.y + 10 + kSweepStep * reach};
    });
}

// The group, selected, grabbed by one of its cards and dragged 117 points a
// step, right and back, across the groups beside it.
void BM_OverviewGroupDragStep(benchmark::State& state) {
    Board& b = boardOf(static_cast<int>(state.range(0) / 200));
    const CanvasItem& card = firstCardOfSecondGroup(b.controller->document());
    b.controller->setSelection({*card.parentID});
    const Point start = card.frame.center();
    const int out = 20;
    gestureSteps(state, b, start, [start, out](int step) {
        int leg = step % (2 * out);
        int reach = leg < out ? leg + 1 : 2 * out - leg;
        return Point{start.x + kSweepStep * reach, start.y + 10};
    });
    b.controller->setSelection({});
}

BENCHMARK(BM_PanOverview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillOverview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewBareLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewDragStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewDragStepByCards)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewSweepStep)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewGroupDragStep)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] {
        boardSlot().reset();
        sizedBoards().clear();
    });
}
