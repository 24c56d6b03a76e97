// "Lay Out By Type" on 5,000 file cards, from the call to the preview, against
// its parts run bare: the checkpoint snapshot, the grouping, the layout twice
// and applying it. The controller's own work should stay within 1.5x.
//
// Collecting the groups an Inbox sort may file into, on 2,000 groups holding
// 20,000 file cards, against one bare pass over the children table that looks
// each child up and keeps the file cards (target: within 2x).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Layout/GroupLayout.h"
#include "Layout/Grouping.h"
#include "Model/BoardController.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick {
namespace {

constexpr int kFiles = 5000;
const char* const kExtensions[] = {".txt", ".pdf", ".zip", ".md", ".csv"};

// A temporary folder of `count` empty files of five kinds under "files", and an
// empty board stored beside them, on a manual loop and manual workers.
struct BenchBoard {
    std::filesystem::path folder;
    std::vector<std::string> paths;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>();
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<BoardStore> store;
    std::shared_ptr<BoardController> controller;

    explicit BenchBoard(int count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directory(folder / "files");
        for (int i = 0; i < count; ++i) {
            paths.push_back((folder / "files" / ("f" + std::to_string(i) + kExtensions[i % 5])).string());
            std::ofstream(paths.back()).flush();
        }
        store = std::make_shared<BoardStore>((folder / "b.sqlite").string());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        store->save(record);
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        services.calendar = Calendar("UTC", "en_US");
        controller = BoardController::make(record, store, services);
    }
    ~BenchBoard() {
        controller.reset();
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

// kFiles files, scanned onto the board as its source folder.
struct Scanned : BenchBoard {
    Scanned() : BenchBoard(kFiles) {
        controller->addSources({(folder / "files").string()}, true);
        workers->runAll();
        loop->runPending();
        controller->keepPreview();
        controller->flushSave();  // the scan's own save, not part of the first round
    }
};

void BM_OrganizeByType(benchmark::State& state) {
    Scanned board;
    for (auto _ : state) {
        board.controller->organize(LayoutStrategy::type);
        state.PauseTiming();
        board.controller->revertPreview();
        board.controller->flushSave();  // the revert's own save, not part of the next call
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OrganizeByType)->Unit(benchmark::kMillisecond);

void BM_OrganizeByTypeParts(benchmark::State& state) {
    Scanned board;
    BoardController& controller = *board.controller;
    std::vector<FileRef> files;
    std::vector<UUID> ids;
    for (const auto& [id, item] : controller.document().items()) {
        if (item.kind == ItemKind::file && item.path) files.push_back({id, *controller.infoByPath().at(*item.path)});
        if (item.kind == ItemKind::file) ids.push_back(id);
    }
    // The layouts run bare with the card sizes the command lays out with.
    const std::unordered_map<UUID, Size> sizes = controller.cardSizes(ids);
    std::vector<CanvasItem> arrangement = controller.document().arrangement();
    BoardDocument document(arrangement);
    int round = 0;
    for (auto _ : state) {
        board.store->saveSnapshot(controller.record.get().id, "Bench " + std::to_string(round++), "You", arrangement,
                                  Date());
        std::vector<LayoutGroup> groups = Grouping::byType(files);
        LayoutResult first = GroupLayout::layout(groups, sizes, Point{0, 0});
        LayoutResult result = GroupLayout::layout(groups, sizes, Point{100, 100});
        document.applyLayout(result, "Layout by Type", {}, {});
        state.PauseTiming();
        document.undo();
        state.ResumeTiming();
        benchmark::DoNotOptimize(first);
    }
}
BENCHMARK(BM_OrganizeByTypeParts)->Unit(benchmark::kMillisecond);

constexpr int kCandidateGroups = 2000;
constexpr int kCandidateCards = 20000;

// kCandidateCards real files added to a board, then spread over kCandidateGroups groups.
struct Grouped : BenchBoard {
    Grouped() : BenchBoard(kCandidateCards) {
        controller->addFiles(paths, {0, 0});
        std::vector<UUID> cards;
        for (const auto& [id, item] : controller->document().items()) cards.push_back(id);
        controller->perform("Groups", [&](Transaction& transaction) {
            std::vector<UUID> groups;
            for (int g = 0; g < kCandidateGroups; ++g) {
                Rect frame{{double(g % 50) * 1500, double(g / 50) * 1700}, {1400, 1600}};
                CanvasItem group = CanvasItem::region("Group " + std::to_string(g), frame, CanvasColor::blue);
                groups.push_back(group.id);
                transaction.set(std::move(group));
            }
            for (std::size_t i = 0; i < cards.size(); ++i) {
                transaction.update(cards[i], [&](CanvasItem& card) { card.parentID = groups[i % groups.size()]; });
            }
        });
    }
};

void BM_InboxCandidates(benchmark::State& state) {
    Grouped board;
    for (auto _ : state) {
        auto candidates = board.controller->inboxCandidates();
        benchmark::DoNotOptimize(candidates);
        // A sort hands them to its background work, which lets them go.
        state.PauseTiming();
        candidates.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InboxCandidates)->Unit(benchmark::kMillisecond);

void BM_BareChildrenPass(benchmark::State& state) {
    Grouped board;
    const BoardDocument& document = board.controller->document();
    for (auto _ : state) {
        std::vector<UUID> files;
        for (const auto& [parent, children] : document.childrenByParent()) {
            for (const UUID& child : children) {
                const CanvasItem* item = document.find(child);
                if (item && item->kind == ItemKind::file) files.push_back(child);
            }
        }
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(BM_BareChildrenPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tesselwick

BENCHMARK_MAIN();
