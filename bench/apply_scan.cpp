// Applying a scan of 2,000, 20,000 or 100,000 files on a fresh board through
// the board controller (cache, sync, card sizes, tidying, change hook) against
// the document's syncPlan + applySync alone on the same result. The controller
// should stay within 1.5x at every size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

using namespace tesselwick;

namespace {

// A scan reads at most kScanLimit files per folder, so larger boards are
// spread over several source folders of that many files each.
struct Fixture {
    std::filesystem::path root;
    std::vector<std::string> folders;
    std::shared_ptr<BoardStore> store;
    std::vector<SourceFolder> sources;
    std::vector<FolderScanner::Result> results;

    explicit Fixture(int files) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-apply-XXXXXX").string();
        root = mkdtemp(pattern.data());
        const int perFolder = static_cast<int>(BoardController::kScanLimit);
        for (int first = 0; first < files; first += perFolder) {
            auto folder = root / ("Files " + std::to_string(first / perFolder));
            for (int i = first; i < std::min(files, first + perFolder); ++i) {
                auto dir = folder / ("part " + std::to_string(i / 500));
                if (i % 500 == 0) std::filesystem::create_directories(dir);
                std::ofstream(dir / ("file " + std::to_string(i) + (i % 3 ? ".txt" : ".pdf"))) << i;
            }
            folders.push_back(folder.string());
            sources.push_back(SourceFolder{UUID::random(), folder.string(), std::nullopt, true});
            results.push_back(FolderScanner{BoardController::kScanLimit}.scan(sources.back(), LocalFileInfoReader()));
        }
        store = std::make_shared<BoardStore>((root / "b.sqlite").string());
    }
    ~Fixture() {
        store.reset();
        std::filesystem::remove_all(root);
    }
};

Fixture& fixture(int files) {
    static std::map<int, std::unique_ptr<Fixture>> shared;
    auto& made = shared[files];
    if (!made) made = std::make_unique<Fixture>(files);
    return *made;
}

void BM_ControllerApplyScan(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        ControllerServices services;
        auto loop = std::make_shared<ManualLoop>();
        auto workers = std::make_shared<ManualWorkers>();
        services.loop = loop;
        services.workers = workers;
        auto controller = BoardController::make(record, f.store, services);
        controller->addSources(f.folders, true);
        workers->runAll();  // the scan itself is not timed
        state.ResumeTiming();
        loop->runPending();  // applies the posted results
        benchmark::DoNotOptimize(controller->document().items().size());
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ControllerApplyScan)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SyncPlanAndApplySync(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BoardDocument>();
        state.ResumeTiming();
        for (std::size_t i = 0; i < f.sources.size(); ++i) {
            SyncPlan plan = document->syncPlan(f.sources[i], f.results[i].files);
            benchmark::DoNotOptimize(document->applySync(plan, f.sources[i]));
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncPlanAndApplySync)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same reference timed from where the controller's timing starts: right
// after the folders were read, the scan's work having just passed through the
// caches, with the fresh results it applies. The reference above applies
// results read once and kept warm from one repetition to the next.
void BM_SyncPlanAndApplySyncAfterScan(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<FolderScanner::Result> results;
        for (const SourceFolder& source : f.sources)
            results.push_back(FolderScanner{BoardController::kScanLimit}.scan(source, LocalFileInfoReader()));
        auto document = std::make_unique<BoardDocument>();
        state.ResumeTiming();
        for (std::size_t i = 0; i < f.sources.size(); ++i) {
            SyncPlan plan = document->syncPlan(f.sources[i], results[i].files);
            benchmark::DoNotOptimize(document->applySync(plan, f.sources[i]));
        }
        state.PauseTiming();
        document.reset();
        results.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncPlanAndApplySyncAfterScan)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor beneath both: the same cards put into an empty item map, folder
// by folder in id order, as applying a sync stores them, with nothing else
// done. It shows what storing the cards alone costs at each size, and how
// that grows once the map no longer fits the caches.
void BM_ItemMapInsert(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<CanvasItem>> folders;
        for (std::size_t i = 0; i < f.sources.size(); ++i) {
            std::vector<CanvasItem>& cards = folders.emplace_back();
            for (const FileInfo& file : f.results[i].files)
                cards.push_back(CanvasItem::file(file.path, Point{0, 0}, Size{200, 214}, file.fileID, f.sources[i].id));
            std::sort(cards.begin(), cards.end(), [](const CanvasItem& a, const CanvasItem& b) { return a.id < b.id; });
        }
        auto items = std::make_unique<ItemMap>();
        state.ResumeTiming();
        for (std::vector<CanvasItem>& cards : folders)
            for (CanvasItem& card : cards) items->emplace(card.id, std::move(card));
        benchmark::DoNotOptimize(items->size());
        state.PauseTiming();
        items.reset();
        folders.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ItemMapInsert)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
