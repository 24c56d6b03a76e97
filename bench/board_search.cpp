// A search update on a board of 20,000 indexed cards, against a bare
// SearchIndex::search of the same query (target: at most 1.3×).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "BoardBenchSupport.h"
#include "Model/BoardController.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace {

using namespace tesselwick;

constexpr int kCards = 20000;

using bench::NoContentSearch;
using bench::TableReader;

struct Board {
    std::filesystem::path folder;
    std::shared_ptr<BoardStore> store;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{760000000});
    std::shared_ptr<BoardController> controller;

    Board() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        store = std::make_shared<BoardStore>((folder / "b.sqlite").string());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        auto reader = std::make_shared<TableReader>();
        std::vector<CanvasItem> cards = bench::generatedFiles(kCards, 2, *reader);
        store->save(record);
        store->saveItems(record.id, cards, {});
        ControllerServices services;
        services.loop = loop;
        services.workers = std::make_shared<ManualWorkers>();
        services.calendar = Calendar("UTC", "en_US");
        services.fileInfoReader = reader;
        services.contentSearch = [] { return std::make_unique<NoContentSearch>(); };
        services.meaningReader = [](const MapOrganizer&, const std::vector<FileRef>&, const MapOrganizer::IsCancelled&) {
            return std::optional<MapOrganizer::Analysis>();
        };
        controller = BoardController::make(record, store, services);
        loop->advance(1);  // the index rebuild
    }
    ~Board() {
        controller.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

Board& board() {
    static Board shared;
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

}  // namespace

BENCHMARK_MAIN();
