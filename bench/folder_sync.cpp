// Syncing a board of 20,000 cards against a scan in which 200 files are new,
// 200 renamed and 200 gone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Layout/GroupLayout.h"

using namespace tesselwick;

namespace {

constexpr int kCards = 20000;
constexpr int kGroups = 20;  // folder groups of 1,000 cards, ten columns each
constexpr int kChanged = 200;

struct Fixture {
    SourceFolder folder{UUID::random(), "/bench", std::nullopt, true};
    std::vector<CanvasItem> items;
    std::vector<FileInfo> scan;
};

FileInfo fileInfo(const std::string& name, std::uint64_t inode) {
    FileInfo info;
    info.path = "/bench/" + name;
    info.name = name;
    info.fileID = inode;
    return info;
}

Fixture makeFixture() {
    Fixture fixture;
    const int perGroup = kCards / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        const double left = g * 2500.0;
        // Rounds up so that a partly filled last row still gets its height: 1,000 cards give 1009
        // / 10 = 100 rows, 1,001 would give 101.
        const int rows = (perGroup + 9) / 10;
        CanvasItem group = CanvasItem::region("Group " + std::to_string(g),
                                              Rect(left, 0, GroupLayout::regionPadding * 2 + 10 * 220 - 20, 104 + rows * 234.0),
                                              canvasColorCycling(g), true);
        fixture.items.push_back(group);
        for (int i = 0; i < perGroup; ++i) {
            const int n = g * perGroup + i;
            // Ten columns at a pitch of 220 by 234 points: card 37 sits in column 7, row 3, at x =
            // left + 1572 and y = 774.
            Point origin{left + 32 + (i % 10) * 220.0, 72 + (i / 10) * 234.0};
            // The file ID is n + 1, the same formula the scan below uses, so that a card and its
            // scanned file carry equal IDs.
            CanvasItem card = CanvasItem::file("/bench/file" + std::to_string(n), origin, CanvasItem::fileCardSize,
                                               static_cast<std::uint64_t>(n + 1), fixture.folder.id);
            card.parentID = group.id;
            fixture.items.push_back(std::move(card));
        }
    }
    // Files 0..199 are gone, 200..399 renamed, the rest unchanged; 200 are new.
    for (int n = kChanged; n < kCards; ++n) {
        // A renamed file keeps the ID of its card and differs only in name and path: card 250 has
        // "/bench/file250" with ID 251, the scan "/bench/renamed250" with ID 251. Starting at 200
        // is what makes the first 200 files missing.
        const std::string name = n < 2 * kChanged ? "renamed" + std::to_string(n) : "file" + std::to_string(n);
        fixture.scan.push_back(fileInfo(name, static_cast<std::uint64_t>(n + 1)));
    }
    // New files take IDs 20,001 to 20,200, just past the highest card ID, so none can be taken for
    // an existing card. The scan ends up with 19,800 + 200 = 20,000 entries.
    for (int n = 0; n < kChanged; ++n)
        fixture.scan.push_back(fileInfo("new" + std::to_string(n), static_cast<std::uint64_t>(kCards + 1 + n)));
    return fixture;
}

const Fixture& fixture() {
    static const Fixture shared = makeFixture();
    return shared;
}

void BM_SyncPlan(benchmark::State& state) {
    const Fixture& f = fixture();
    // One document serves all iterations because the plans are computed but not applied here.
    BoardDocument document(f.items);
    for (auto _ : state) {
        SyncPlan plan = document.syncPlan(f.folder, f.scan);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_SyncPlan)->Unit(benchmark::kMillisecond);

// The plan and its application, as after every scan; building the board is not timed.
void BM_SyncPlanAndApply(benchmark::State& state) {
    const Fixture& f = fixture();
    std::size_t placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Applying a plan changes the document, so each iteration starts from a new one; a reused
        // board would already be in sync on the second pass. Holding it by pointer lets it be
        // destroyed while the clock is stopped.
        auto document = std::make_unique<BoardDocument>(f.items);
        state.ResumeTiming();
        SyncPlan plan = document->syncPlan(f.folder, f.scan);
        placed += document->applySync(plan, f.folder).size();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["new cards"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SyncPlanAndApply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
