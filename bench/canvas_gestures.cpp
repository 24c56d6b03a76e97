// Pointer gestures on a real controller and canvas, against the document work
// they cannot avoid: a marquee step over 20,000 loose cards at zoom 1/16
// (about 5,000 selected) against visibleItems of the rectangle plus building
// the id set; and a grid-drag step over a 300-card group against gridOrder and
// repackGrid in one live step on the same controller and canvas.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "Canvas/CanvasInput.h"
#include "CanvasBench.h"

namespace {

using namespace tesselwick;

using namespace tesselwick::bench;

struct Board : CanvasBench {
    Board(const std::vector<CanvasItem>& items, Camera camera)
        : CanvasBench(std::make_shared<InstantThumbnails>(), items, camera) {}

    void mouse(QEvent::Type type, Point world, Qt::MouseButton button, Qt::MouseButtons buttons) {
        Point p = view->camera().toView(world);
        QPointF local(p.x, p.y);
        QMouseEvent event(type, local, local, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void press(Point world) { mouse(QEvent::MouseButtonPress, world, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(Point world) { mouse(QEvent::MouseMove, world, Qt::NoButton, Qt::LeftButton); }
    void release(Point world) { mouse(QEvent::MouseButtonRelease, world, Qt::LeftButton, Qt::NoButton); }
};

// 20,000 loose cards in 200 columns; zoom 1/16 shows all of them.
std::vector<CanvasItem> looseCards() {
    std::vector<CanvasItem> items;
    for (int i = 0; i < 20000; ++i)
        items.push_back(CanvasItem::file("/bench/" + std::to_string(i) + ".txt",
                                         {(i % 200) * 220.0, (i / 200) * 234.0}, {200, 214}));
    return items;
}

// One grid group of 300 cards in 15 columns.
std::vector<CanvasItem> gridGroup() {
    Rect frame(0, 0, BoardDocument::gridWidth(15), 40 + 32 + 20 * 234.0);
    CanvasItem group = CanvasItem::region("Grid", frame, CanvasColor::blue);
    std::vector<CanvasItem> items{group};
    for (int i = 0; i < 300; ++i) {
        CanvasItem card = CanvasItem::file("/bench/" + std::to_string(i) + ".txt",
                                           {32 + (i % 15) * 220.0, 72 + (i / 15) * 234.0}, {200, 214});
        card.parentID = group.id;
        items.push_back(card);
    }
    return items;
}

// The marquee's two ends, taking a quarter of the board give or take a column.
constexpr Point kMarqueeStart{-10, -10};
Point marqueeEnd(int step) { return {100 * 220.0 - 10 + (step % 2) * 220, 50 * 234.0 - 10}; }

void BM_MarqueeStep(benchmark::State& state) {
    Board board(looseCards(), Camera({-100, -100}, 1.0 / 16));
    board.press(kMarqueeStart);
    int step = 0;
    for (auto _ : state) board.moveTo(marqueeEnd(step++));
    state.counters["selected"] = static_cast<double>(board.controller->selection().size());
    board.release(marqueeEnd(step));
}

void BM_MarqueeBaseline(benchmark::State& state) {
    Board board(looseCards(), Camera({-100, -100}, 1.0 / 16));
    int step = 0;
    for (auto _ : state) {
        Rect rect = CanvasInput::spanned(kMarqueeStart, marqueeEnd(step++));
        IDSet ids;
        for (const CanvasItem& item : board.controller->document().visibleItems(rect)) ids.insert(item.id);
        benchmark::DoNotOptimize(ids);
    }
}

// Two pointer positions in the group's middle rows whose insertion slots differ.
Point gridPoint(const BoardDocument& document, const UUID& group, int step) {
    std::vector<UUID> order = document.gridOrder(group);
    const CanvasItem* card = document.find(order[step % 2 ? 157 : 142]);
    return {card->frame.minX() + 30, card->frame.midY()};
}

void BM_GridDragStep(benchmark::State& state) {
    Board board(gridGroup(), Camera({-100, -100}, 0.25));
    const BoardDocument& document = board.controller->document();
    UUID group;
    for (const auto& [id, item] : document.items())
        if (item.kind == ItemKind::region) group = id;
    UUID dragged = document.gridOrder(group).front();
    board.press(document.find(dragged)->frame.center());
    // The layout settles into two states, so the two points are found before
    // timing: the timed steps are the canvas's work, not the benchmark's sorting.
    Point points[2];
    int step = 0;
    for (; step < 4; ++step) board.moveTo(points[step % 2] = gridPoint(document, group, step));
    for (auto _ : state) board.moveTo(points[step++ % 2]);
    const Point settled = gridPoint(document, group, step);
    if (settled.x != points[step % 2].x || settled.y != points[step % 2].y)
        state.SkipWithError("the drag did not settle into two slots");
    board.release(points[step % 2]);
}

void BM_GridDragBaseline(benchmark::State& state) {
    Board board(gridGroup(), Camera({-100, -100}, 0.25));
    BoardController& controller = *board.controller;
    const BoardDocument& document = controller.document();
    UUID group;
    for (const auto& [id, item] : document.items())
        if (item.kind == ItemKind::region) group = id;
    UUID dragged = document.gridOrder(group).front();
    IDSet moved{dragged};
    controller.beginGesture();
    int step = 0;
    const bool withMove = state.range(0) != 0;
    for (auto _ : state) {
        std::size_t index = step++ % 2 ? 150 : 140;
        // The card following the pointer, a live step of its own.
        if (withMove)
            controller.live([&](Transaction& transaction) { document.move(moved, {step % 2 ? 5.0 : -5.0, 0}, transaction); });
        controller.live([&](Transaction& transaction) {
            std::vector<UUID> order = document.gridOrder(group, moved, &transaction);
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(index), dragged);
            document.repackGrid(group, order, moved, transaction);
        });
    }
    controller.cancelGesture();
}

BENCHMARK(BM_MarqueeStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarqueeBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDragStep)->Unit(benchmark::kMillisecond);
// 0: the grid step alone; 1: with the move step before it.
BENCHMARK(BM_GridDragBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] {});
}
