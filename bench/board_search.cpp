// A search update on a board of 20,000 indexed cards, against a bare
// SearchIndex::search of the same query (target: at most 1.3×); and a typed
// query on a board of 5,000 cards whose meaning has been read, which starts
// the search for related files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "StoreBenchBoard.h"

namespace {

using namespace tesselwick;

constexpr int kCards = 20000;

using bench::TableReader;

// 20,000 PDF cards named by two words each.
bench::StoreBenchBoard& board() {
    static bench::StoreBenchBoard shared = [] {
        auto reader = std::make_shared<TableReader>();
        std::vector<CanvasItem> cards = bench::generatedFiles(kCards, 2, *reader);
        return bench::StoreBenchBoard(cards, reader);
    }();
    return shared;
}

void searchUpdate(benchmark::State& state) {
    BoardController& controller = *board().controller;
    bool spaced = false;
    for (auto _ : state) {
        // Two texts that trim alike: each assignment recomputes the same query.
        controller.setSearchText(spaced ? "budget " : "budget");
        spaced = !spaced;
        benchmark::DoNotOptimize(controller.searchResults.get().data());
    }
}
BENCHMARK(searchUpdate)->Unit(benchmark::kMicrosecond);

void bareIndexSearch(benchmark::State& state) {
    BoardController& controller = *board().controller;
    const Calendar calendar("UTC", "en_US");
    for (auto _ : state) {
        auto ids = controller.searchIndex().search("budget", {}, BoardController::kResultLimit,
                                                   board().loop->date(), calendar);
        benchmark::DoNotOptimize(ids.data());
    }
}
BENCHMARK(bareIndexSearch)->Unit(benchmark::kMicrosecond);

// 5,000 cards whose meaning has been read.
bench::StoreBenchBoard& readBoard() {
    static bench::StoreBenchBoard shared = [] {
        auto reader = std::make_shared<TableReader>();
        std::vector<CanvasItem> cards = bench::generatedFiles(5000, 2, *reader);
        return bench::StoreBenchBoard(cards, reader, true);
    }();
    return shared;
}

void typedQueryOnAReadBoard(benchmark::State& state) {
    BoardController& controller = *readBoard().controller;
    if (controller.semantic().count() == 0) state.SkipWithError("no meaning was read");
    bool other = false;
    for (auto _ : state) {
        controller.setSearchText(other ? "budget report" : "budget notes");
        other = !other;
        benchmark::DoNotOptimize(controller.searchResults.get().data());
    }
}
BENCHMARK(typedQueryOnAReadBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
