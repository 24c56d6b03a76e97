// Tidying and repacking one grid region of 20,000 cards, with a few neighbours below it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Canvas/BoardDocument.h"

using namespace tesselwick;

namespace {

constexpr int kCards = 20000;
constexpr int kColumns = 141;  // about square

struct Board {
    std::vector<CanvasItem> items;
    UUID region;
    std::vector<UUID> cards;
};

// A packed grid region; every card is nudged `shift` points right of its
// slot, so a shift of 30 makes neighbours overlap and tidying has work to do.
Board gridBoard(double shift) {
    Board board;
    const int rows = (kCards + kColumns - 1) / kColumns;
    CanvasItem region = CanvasItem::region("Grid", Rect(0, 0, BoardDocument::gridWidth(kColumns), 72 + rows * 234.0 + 12),
                                           std::nullopt);
    board.region = region.id;
    board.items.push_back(region);
    for (int i = 0; i < kCards; ++i) {
        Point origin{32 + (i % kColumns) * 220.0 + (i % 2 ? shift : 0), 72 + (i / kColumns) * 234.0};
        CanvasItem card = CanvasItem::file("/bench/grid/file" + std::to_string(i), origin, CanvasItem::fileCardSize);
        card.parentID = region.id;
        board.cards.push_back(card.id);
        board.items.push_back(card);
    }
    for (int i = 0; i < 50; ++i)
        board.items.push_back(CanvasItem::file("/bench/below/file" + std::to_string(i),
                                               {i * 220.0, region.frame.maxY() + 200}, CanvasItem::fileCardSize));
    return board;
}

// Overlapping cards: finds them and repacks the region as one unrecorded edit.
void BM_TidyGridRegionsOverlapping(benchmark::State& state) {
    const Board board = gridBoard(30);
    for (auto _ : state) {
        state.PauseTiming();
        BoardDocument document(board.items);
        state.ResumeTiming();
        benchmark::DoNotOptimize(document.tidyGridRegions());
    }
}
BENCHMARK(BM_TidyGridRegionsOverlapping)->Unit(benchmark::kMillisecond);

// A tidy grid: only the overlap search runs.
void BM_TidyGridRegionsClean(benchmark::State& state) {
    const Board board = gridBoard(0);
    BoardDocument document(board.items);
    for (auto _ : state) benchmark::DoNotOptimize(document.tidyGridRegions());
}
BENCHMARK(BM_TidyGridRegionsClean)->Unit(benchmark::kMillisecond);

// One step of a live drag: the region repacked with one card floating.
void BM_RepackGridFloating(benchmark::State& state) {
    const Board board = gridBoard(0);
    BoardDocument document(board.items);
    const IDSet floating{board.cards[kCards / 2]};
    for (auto _ : state) {
        Transaction transaction(document.items());
        document.repackGrid(board.region, document.gridOrder(board.region, {}, &transaction), floating, transaction);
        benchmark::DoNotOptimize(transaction.pending().size());
    }
}
BENCHMARK(BM_RepackGridFloating)->Unit(benchmark::kMillisecond);

// Narrowing the grid to half its columns: it grows and pushes its neighbours.
void BM_RepackGridGrowing(benchmark::State& state) {
    const Board board = gridBoard(0);
    BoardDocument document(board.items);
    for (auto _ : state) {
        Transaction transaction(document.items());
        document.setGridColumns(board.region, kColumns / 2, false, transaction);
        benchmark::DoNotOptimize(transaction.pending().size());
    }
}
BENCHMARK(BM_RepackGridGrowing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
