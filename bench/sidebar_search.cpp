// The sidebar's board sections and the search results panel over a real
// controller of a 20,000-card board (13 kinds, 200 groups, 50 tags):
// - a BoardSections refresh against a bare pass computing the same counts and
//   titles (target: at most 1.5×);
// - a panel refresh with 10,000 name matches against one with 100 (target:
//   at most 1.2×; rows are capped and built as they show).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "CanvasBench.h"
#include "StoreBenchBoard.h"
#include "Views/BoardSections.h"
#include "Views/SearchResultsPanel.h"

namespace {

using namespace tesselwick;

constexpr int kCards = 20000;
constexpr int kGroups = 200;
constexpr int kTags = 50;

// 20,000 cards of every kind with one of 50 tags each, and 200 groups.
bench::StoreBenchBoard& board() {
    static bench::StoreBenchBoard shared = [] {
        auto reader = std::make_shared<bench::TableReader>();
        std::vector<CanvasItem> items;
        for (int i = 0; i < kCards; ++i) {
            const std::string path = "/home/me/Files/file " + std::to_string(i) + ".dat";
            items.push_back(CanvasItem::file(path, Point{double(i % 100) * 220, double(i / 100) * 234}, Size{200, 214},
                                             std::uint64_t(i)));
            FileInfo info;
            info.path = path;
            info.name = "file " + std::to_string(i) + ".dat";
            info.category = kAllFileCategories[static_cast<std::size_t>(i) % kAllFileCategories.size()];
            info.tags = {"tag " + std::to_string(i % kTags)};
            reader->infos[path] = info;
        }
        for (int g = 0; g < kGroups; ++g)
            items.push_back(CanvasItem::region("Group " + std::to_string(g),
                                               Rect{double(g % 20) * 500, -10000.0 + double(g / 20) * 400, 400, 300},
                                               canvasColorCycling(g)));
        return bench::StoreBenchBoard(items, reader);
    }();
    return shared;
}

std::vector<UUID> fileIDs(std::size_t count) {
    std::vector<UUID> ids;
    for (const auto& [path, id] : board().controller->document().itemByPath()) {
        if (ids.size() == count) break;
        ids.push_back(id);
    }
    return ids;
}

void sectionsRefresh(benchmark::State& state) {
    BoardSections sections(board().controller, {});
    sections.resize(220, 8000);
    sections.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        sections.refresh();
        benchmark::DoNotOptimize(sections.counts().size());
    }
    state.counters["groups"] = static_cast<double>(sections.groupRows().size());
    state.counters["tags"] = static_cast<double>(sections.tagRows().size());
}
BENCHMARK(sectionsRefresh)->Unit(benchmark::kMicrosecond);

// The same counts, and the group and tag titles, without any view.
void barePass(benchmark::State& state) {
    const BoardController& controller = *board().controller;
    for (auto _ : state) {
        std::map<FileCategory, long long> counts;
        const auto& cards = controller.document().itemByPath();
        for (const auto& [path, info] : controller.infoByPath())
            if (cards.contains(path)) ++counts[info->category];
        std::vector<std::string> titles;
        for (const CanvasItem& group : controller.groups()) titles.push_back(group.text.value_or("Untitled"));
        for (const std::string& tag : controller.availableTags.get()) titles.push_back(tag);
        benchmark::DoNotOptimize(counts.size());
        benchmark::DoNotOptimize(titles.data());
    }
}
BENCHMARK(barePass)->Unit(benchmark::kMicrosecond);

// A refresh of the shown panel, with the list laid out as the window would.
void panelRefresh(benchmark::State& state) {
    BoardController& controller = *board().controller;
    SearchResultsPanel panel(board().controller, nullptr);
    panel.resize(300, 420);
    panel.show();
    controller.searchText.set("file");
    controller.searchResults.set(fileIDs(static_cast<std::size_t>(state.range(0))));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        panel.refresh();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(panel.model()->rowCount());
    }
    controller.searchResults.set({});
}
BENCHMARK(panelRefresh)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] { board().controller.reset(); });
}
