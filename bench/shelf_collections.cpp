// Building the Shelf's collections from an open board of 20,000 files in 5
// source folders and 50 groups, as every redraw of the Shelf does. Against
// the 16.7 ms of a 60 Hz frame, a build should take at most 8 ms (ratio ≤ 0.48).
#include <benchmark/benchmark.h>

#include <string>

#include "ShelfBenchBoard.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/ShelfCollection.h"

using namespace tesselwick;

namespace {

constexpr int kFilesPerFolder = 4000;

struct Fixture : bench::ShelfBenchBoard {
    std::vector<PinnedFile> pins;

    Fixture() : ShelfBenchBoard({kFilesPerFolder, true, true}) {
        for (int i = 0; i < 20; ++i) pins.push_back({(root / ("pin " + std::to_string(i))).string(), std::nullopt});
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void BM_ShelfCollections(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.builtAsPlanned(kFilesPerFolder)) {
        state.SkipWithError(("the board was not built as planned: " + std::to_string(f.board->infoByPath().size()) + " files, " + std::to_string(f.board->groups().size()) + " groups").c_str());
        return;
    }
    for (auto _ : state) {
        auto collections = ShelfCollection::collections(f.pins, f.board.get());
        benchmark::DoNotOptimize(collections.data());
    }
}
BENCHMARK(BM_ShelfCollections)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
