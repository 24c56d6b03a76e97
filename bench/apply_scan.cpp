// Applying a 20,000-file scan on a fresh board through the board controller
// (cache, sync, card sizes, tidying, change hook) against the document's
// syncPlan + applySync alone on the same result. The controller should stay
// within 1.5x.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

using namespace tesselwick;

namespace {

constexpr int kFiles = 20000;

struct Fixture {
    std::filesystem::path root;
    std::filesystem::path folder;
    std::shared_ptr<BoardStore> store;
    SourceFolder source;
    FolderScanner::Result result;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-apply-XXXXXX").string();
        root = mkdtemp(pattern.data());
        folder = root / "Files";
        for (int i = 0; i < kFiles; ++i) {
            auto dir = folder / ("part " + std::to_string(i / 500));
            if (i % 500 == 0) std::filesystem::create_directories(dir);
            std::ofstream(dir / ("file " + std::to_string(i) + (i % 3 ? ".txt" : ".pdf"))) << i;
        }
        store = std::make_shared<BoardStore>((root / "b.sqlite").string());
        source = SourceFolder{UUID::random(), folder.string(), std::nullopt, true};
        result = FolderScanner{BoardController::kScanLimit}.scan(source, LocalFileInfoReader());
    }
    ~Fixture() {
        store.reset();
        std::filesystem::remove_all(root);
    }
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

void BM_ControllerApplyScan(benchmark::State& state) {
    Fixture& f = fixture();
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
        controller->addSources({f.folder.string()}, true);
        workers->runAll();  // the scan itself is not timed
        state.ResumeTiming();
        loop->runPending();  // applies the posted result
        benchmark::DoNotOptimize(controller->document().items().size());
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ControllerApplyScan)->Unit(benchmark::kMillisecond);

void BM_SyncPlanAndApplySync(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<BoardDocument>();
        state.ResumeTiming();
        SyncPlan plan = document->syncPlan(f.source, f.result.files);
        benchmark::DoNotOptimize(document->applySync(plan, f.source));
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncPlanAndApplySync)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
