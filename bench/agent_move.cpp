// What the app does beside the edit when an agent moves one card out of a
// grid group of 3,000 or 20,000 cards into a small group, as the MCP tool
// "move files to group" does: the change hook the edit calls (the
// controller's bookkeeping and the canvas's update of what it shows, open at
// the big group's top-left) with the change animated, and the end of that
// animation. The edit itself, the document's own work, runs with the timer
// paused, and so does the undo that puts the card back.
#include <benchmark/benchmark.h>

#include "CanvasBench.h"
#include "Layers/LayerClock.h"
#include "Layers/MainLoopLayerClock.h"
#include "Support/BoardControllerTestAccess.h"

namespace {

using namespace tesselwick;

constexpr int kColumns = 40;

// A grid group of `cards` file cards as a folder scan leaves them, 40 columns
// wide, and a small group to its right that takes the card moved out.
struct GroupBoard {
    UUID big;
    UUID small;
    std::vector<CanvasItem> items;

    explicit GroupBoard(int cards) {
        const UUID source = UUID::random();
        const double width = BoardDocument::gridWidth(kColumns);
        const int rows = (cards + kColumns - 1) / kColumns;
        CanvasItem group = CanvasItem::region("Documents", Rect(0, 0, width, 72 + rows * 234.0 + 32), std::nullopt);
        CanvasItem side =
            CanvasItem::region("Picked", Rect(width + 120, 0, BoardDocument::gridWidth(4), 400), std::nullopt);
        big = group.id;
        small = side.id;
        items = {group, side};
        for (int i = 0; i < cards; ++i) {
            const Point origin{32 + (i % kColumns) * 220.0, 72 + (i / kColumns) * 234.0};
            std::string path = "/home/me/Documents/Projects/Scans 2026/scan " + std::to_string(i) + ".pdf";
            CanvasItem card =
                CanvasItem::file(std::move(path), origin, CanvasItem::fileCardSize, std::uint64_t(1000 + i), source);
            card.parentID = big;
            items.push_back(std::move(card));
        }
    }
};

struct Board : GroupBoard, bench::CanvasBench {
    UUID first;  // the big group's first card in reading order

    explicit Board(int cards)
        : GroupBoard(cards), CanvasBench(std::make_shared<bench::InstantThumbnails>(), items, Camera({-20, -20}, 1)) {
        first = controller->document().gridOrder(big).front();
        // The save after the moves is not part of one: an agent's calls come closer than its delay.
        controller->detachFromStore();
        settle();
    }

    void settle() {
        loop->advance(1);
        workers->runAll();
        loop->runPending();
    }
};

void BM_AgentMoveOutOfGroup(benchmark::State& state) {
    LayerClock::install(nullptr);
    auto board = std::make_unique<Board>(static_cast<int>(state.range(0)));
    LayerClock::install(std::make_shared<MainLoopLayerClock>(*board->loop));
    BoardController& controller = *board->controller;
    const BoardDocument::ChangeCallback hook = controller.document().onChange();
    std::size_t heard = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeNotice changed = BoardControllerTestAccess::moveCardsUnheard(controller, {board->first}, board->small);
        heard = changed.ids.size();
        controller.canvas()->animateNextChange(BoardController::kChangeAnimation);
        state.ResumeTiming();
        hook(changed);
        board->loop->advance(1);  // the animation ends and its completion runs
        board->loop->runPending();
        state.PauseTiming();
        controller.undo();
        board->settle();
        state.ResumeTiming();
    }
    state.counters["ids_heard"] = static_cast<double>(heard);
    board.reset();
    LayerClock::install(nullptr);
}
BENCHMARK(BM_AgentMoveOutOfGroup)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] {}); }
