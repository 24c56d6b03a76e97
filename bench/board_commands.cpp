// The board controller's group list and file drops against the bare work
// they stand on:
// - `groups` over 20,000 items with 400 top-level groups, against one pass over
//   the same items collecting and sorting those groups (target: within 2x);
// - `addFiles` of 1,000 real files, against reading them with the local file
//   information reader alone (target: within 1.5x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick {
namespace {

// Sets two controller commands beside the plain work under them, each pair on the same kind of
// data: listing groups against a filter and sort, and adding files against only reading them.
// Temporary folders hold the database and the dropped files, and Board opens controllers on a
// store already filled. Controllers get a manual loop and manual workers that nothing here
// advances, so the timings cover what the calls do directly. Preparation stays outside the timed
// loops or between PauseTiming and ResumeTiming.
constexpr int kItems = 20000;
constexpr int kGroups = 400;
constexpr int kDroppedFiles = 1000;

// A temporary folder removed afterwards.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer.
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// 400 top-level groups in a 20 x 20 grid, with cards inside.
std::vector<CanvasItem> groupedBoard() {
    std::vector<CanvasItem> items;
    items.reserve(kItems);
    std::vector<UUID> groups;
    for (int g = 0; g < kGroups; ++g) {
        // Groups are 100 apart both ways, and tops within a row differ by 0, 0.4 or 0.8, so a row
        // is never quite level. Group 22 is in column 2 of row 1, at (3000, 1700.4).
        Rect frame{{double(g % 20) * 1500, double(g / 20) * 1700 + double(g % 3) * 0.4}, {1400, 1600}};
        items.push_back(CanvasItem::region("Group " + std::to_string(g), frame, CanvasColor::blue));
        groups.push_back(items.back().id);
    }
    // Fills up to kItems in total, groups included: 19,600 cards dealt out in turn, 49 to a group.
    // Card 401 goes to group 1.
    for (int i = 0; items.size() < static_cast<std::size_t>(kItems); ++i) {
        // Works because the groups were pushed first, so the first kGroups entries match the ids
        // in groups. Cards of one group all lie on its origin; only their number and parent matter
        // here.
        const CanvasItem& group = items[static_cast<std::size_t>(i % kGroups)];
        CanvasItem card = CanvasItem::file("/home/me/f" + std::to_string(i) + ".txt",
                                           group.frame.origin, Size{200, 214});
        card.parentID = groups[static_cast<std::size_t>(i % kGroups)];
        items.push_back(std::move(card));
    }
    return items;
}

struct Board {
    // Declared before the store so that it is destroyed after it: the folder is removed once this
    // board has let go of the database.
    Folder folder;
    std::shared_ptr<BoardStore> store;
    BoardRecord record;

    explicit Board(const std::vector<CanvasItem>& items) {
        store = std::make_shared<BoardStore>((folder.path / "b.sqlite").string());
        record.id = UUID::random();
        record.name = "Bench";
        store->save(record);
        store->saveItems(record.id, items, {});
    }
    // Each call makes a new controller with its own loop and workers over the same store and
    // record. The fixed calendar keeps the machine's locale and time zone out of the result.
    std::shared_ptr<BoardController> open() const {
        ControllerServices services;
        services.loop = std::make_shared<ManualLoop>();
        services.workers = std::make_shared<ManualWorkers>();
        services.calendar = Calendar("UTC", "en_US");
        return BoardController::make(record, store, services);
    }
};

void BM_ControllerGroups(benchmark::State& state) {
    Board board(groupedBoard());
    // Declared after the board, so it is gone before the board's folder is removed.
    auto controller = board.open();
    for (auto _ : state) benchmark::DoNotOptimize(controller->groups());
}
BENCHMARK(BM_ControllerGroups)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline keeps pointers into the document's items, which stay valid because nothing edits
// the document during the loop. The vector is rebuilt each round, as a fresh list would be.
void BM_BareGroupPass(benchmark::State& state) {
    BoardDocument document(groupedBoard());
    for (auto _ : state) {
        std::vector<const CanvasItem*> found;
        for (const auto& [id, item] : document.items())
            if (item.kind == ItemKind::region && !item.parentID) found.push_back(&item);
        // Being stable, the sort leaves groups that readsBefore ranks as equal in the order the
        // items were visited.
        std::stable_sort(found.begin(), found.end(),
                         [](const CanvasItem* a, const CanvasItem* b) { return BoardDocument::readsBefore(*a, *b); });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareGroupPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::vector<std::string> droppedFiles(const Folder& folder) {
    std::vector<std::string> paths;
    for (int i = 0; i < kDroppedFiles; ++i) {
        paths.push_back((folder.path / ("file " + std::to_string(i) + ".txt")).string());
        // The temporary stream closes at the end of the statement, so each file is fully written
        // before any timing starts. File 7 is "file 7.txt" and holds "contents 7".
        std::ofstream(paths.back()) << "contents " << i;
    }
    return paths;
}

void BM_ControllerAddFiles(benchmark::State& state) {
    Folder files;
    std::vector<std::string> paths = droppedFiles(files);
    Board board({});
    for (auto _ : state) {
        state.PauseTiming();
        // A new controller for each round, opened while the timer is paused, so the timed span
        // holds addFiles alone.
        auto controller = board.open();
        state.ResumeTiming();
        controller->addFiles(paths, {0, 0});
        state.PauseTiming();
        // Dropped while paused too; otherwise tearing down the controller would count towards the
        // next round.
        controller.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDroppedFiles);
}
// Judged by wall time, because waiting for the disk does not show up in CPU time.
BENCHMARK(BM_ControllerAddFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFilesOnly(benchmark::State& state) {
    Folder files;
    std::vector<std::string> paths = droppedFiles(files);
    // One reader serves all rounds, so its construction is not measured.
    LocalFileInfoReader reader;
    for (auto _ : state) {
        for (const std::string& path : paths) benchmark::DoNotOptimize(reader.read(path));
    }
    state.SetItemsProcessed(state.iterations() * kDroppedFiles);
}
BENCHMARK(BM_ReadFilesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tesselwick

BENCHMARK_MAIN();
