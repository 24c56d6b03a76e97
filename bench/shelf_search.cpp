// The Shelf's search over an open board of 20,000 files in 50 groups, against
// a bare loop that folds the same 20,000 names and tests `contains` (target:
// at most 2×). A query with no match walks every file twice (the groups, then
// the board's other files); a common one stops at the cap of 80.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Foundation/SearchFolding.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/Model/ShelfSearch.h"
#include "StoreBenchBoard.h"

namespace {

using namespace tesselwick;

// Builds one board of grouped cards together with its Shelf collections, then times searches over
// it and a plain loop over the same file names. The board is made on first use and shared by all
// benchmarks, each of which checks its size before measuring. Both kinds report how many results
// they found, so a figure can be read along with the amount of matching behind it.
constexpr int kFiles = 20000;
constexpr int kGroups = 50;

std::vector<CanvasItem> groupedCards(bench::TableReader& reader) {
    std::vector<CanvasItem> cards = bench::generatedFiles(kFiles, 2, reader);
    // Every card in one of 50 groups, as a sorted board has them.
    for (int g = 0; g < kGroups; ++g) {
        // Regions are 4000 wide and start 5000 apart, so neighbours never overlap.
        CanvasItem region = CanvasItem::region("Group " + std::to_string(g), Rect(g * 5000.0, -10000, 4000, 4000),
                                               std::nullopt);
        region.id = UUID::random();
        // Deals the cards out in turn: group 3 gets cards 3, 53, 103 and so on, 400 in all. The
        // bound is kFiles and not cards.size(), because the regions are appended to the same
        // vector and must not become members themselves.
        for (std::size_t index = g; index < kFiles; index += kGroups) cards[index].parentID = region.id;
        cards.push_back(region);
    }
    return cards;
}

struct Board : bench::StoreBenchBoard {
    std::vector<ShelfCollection> collections;
    std::vector<std::string> names;

    // groupedCards works on the very reader the board is then given. The pointer is copied and not
    // moved, since the order in which the arguments are evaluated is not fixed and a move could
    // empty it before it is dereferenced.
    explicit Board(std::shared_ptr<bench::TableReader> reader) : StoreBenchBoard(groupedCards(*reader), reader) {
        std::vector<PinnedFile> pins;
        for (int i = 0; i < 20; ++i) pins.push_back({"/home/me/Pinned/pin " + std::to_string(i) + ".pdf", std::nullopt});
        collections = ShelfCollection::collections(pins, controller.get());
        // Takes names from the board's files alone; the 20 pins are in the collections but not in
        // this list.
        for (const auto& [path, info] : controller->infoByPath()) {
            names.push_back(std::filesystem::path(path).filename().string());
        }
    }
};

Board& board() {
    static Board shared(std::make_shared<bench::TableReader>());
    return shared;
}

bool planned(benchmark::State& state) {
    // A board of the wrong size ends the benchmark with an error instead of yielding a figure that
    // compares unlike things.
    if (board().names.size() == kFiles && board().controller->groups().size() == kGroups) return true;
    state.SkipWithError(("the board was not built as planned: " + std::to_string(board().names.size()) + " files").c_str());
    return false;
}

void shelfSearch(benchmark::State& state, const char* query) {
    if (!planned(state)) return;
    Board& b = board();
    std::size_t found = 0;
    for (auto _ : state) {
        auto matches = ShelfSearch::matches(b.collections, query, b.controller.get());
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["results"] = double(found);
}

void bareFoldAndContains(benchmark::State& state, const char* query) {
    if (!planned(state)) return;
    // The query is folded once, outside the loop, and sought as one string: "résumé café" matches
    // only where both words stand together with the space between.
    const std::string needle = foldedForSearch(query);
    std::size_t found = 0;
    for (auto _ : state) {
        // Reset on every pass, so that the counter shows the matches of one pass and not their
        // sum.
        found = 0;
        for (const std::string& name : board().names) found += foldedForSearch(name).find(needle) != std::string::npos;
        benchmark::DoNotOptimize(found);
    }
    state.counters["results"] = double(found);
}

BENCHMARK_CAPTURE(shelfSearch, noMatch, "zzz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareFoldAndContains, noMatch, "zzz")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shelfSearch, accented, "résumé café")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareFoldAndContains, accented, "résumé café")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(shelfSearch, common, "budget")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareFoldAndContains, common, "budget")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
