// Hovering and the preview list against the document work they stand on: one
// pointer move without buttons on boards of 2,000 to 100,000 cards (zoom 1,
// ten grid groups in view) against a bare hitTest at the same points; and the
// preview list of 1,000 selected cards of 20,000 against a stable sort of
// their frames.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "CanvasBench.h"

namespace {

using namespace tesselwick;
using namespace tesselwick::bench;

constexpr int kPreviewCards = 20000;
constexpr int kGroups = 10;

// Ten one-card grid groups in two rows across the view; every other card
// loose, below and out of view.
std::vector<CanvasItem> board(int cards) {
    std::vector<CanvasItem> items;
    for (int g = 0; g < kGroups; ++g) {
        Rect frame((g % 5) * 250.0, (g / 5) * 320.0, BoardDocument::gridWidth(1), 40 + 32 + 234.0);
        CanvasItem group = CanvasItem::region("Group " + std::to_string(g), frame, CanvasColor::blue);
        CanvasItem card = CanvasItem::file("/bench/g" + std::to_string(g) + ".mp4",
                                           {frame.minX() + 32, frame.minY() + 72}, {200, 214});
        card.parentID = group.id;
        items.push_back(group);
        items.push_back(card);
    }
    for (int i = kGroups; i < cards; ++i)
        items.push_back(CanvasItem::file("/bench/" + std::to_string(i) + ".txt",
                                         {(i % 200) * 220.0, 2000 + (i / 200) * 234.0}, {200, 214}));
    return items;
}

// Points across the groups, over cards, headers, edges and gaps.
std::vector<Point> points() {
    std::vector<Point> result;
    for (int i = 0; i < 64; ++i) result.push_back({(i * 97) % 1250 - 20.0, (i * 53) % 640 - 10.0});
    return result;
}

void BM_MouseMoved(benchmark::State& state) {
    CanvasBench bench(std::make_shared<InstantThumbnails>(), board(static_cast<int>(state.range(0))), Camera({-20, -20}, 1));
    std::vector<Point> at = points();
    std::size_t i = 0;
    for (auto _ : state) bench.view->mouseMoved(bench.view->camera().toView(at[i++ % at.size()]));
}

void BM_HitTestBaseline(benchmark::State& state) {
    CanvasBench bench(std::make_shared<InstantThumbnails>(), board(static_cast<int>(state.range(0))), Camera({-20, -20}, 1));
    std::vector<Point> at = points();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bench.controller->document().hitTest(at[i++ % at.size()]));
}

IDSet selectFirst(CanvasBench& bench, std::size_t count) {
    IDSet ids;
    for (const auto& [id, item] : bench.controller->document().items()) {
        if (ids.size() == count) break;
        if (item.kind == ItemKind::file) ids.insert(id);
    }
    bench.controller->setSelection(ids);
    return ids;
}

void BM_QuickLookItems(benchmark::State& state) {
    CanvasBench bench(std::make_shared<InstantThumbnails>(), board(kPreviewCards), Camera({-20, -20}, 1));
    selectFirst(bench, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(bench.view->quickLookItems());
}

void BM_StableSortBaseline(benchmark::State& state) {
    CanvasBench bench(std::make_shared<InstantThumbnails>(), board(kPreviewCards), Camera({-20, -20}, 1));
    IDSet ids = selectFirst(bench, 1000);
    const BoardDocument& document = bench.controller->document();
    for (auto _ : state) {
        std::vector<Rect> frames;
        frames.reserve(ids.size());
        for (const UUID& id : ids) frames.push_back(document.find(id)->frame);
        std::stable_sort(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) {
            return a.minY() < b.minY() || (a.minY() == b.minY() && a.minX() < b.minX());
        });
        benchmark::DoNotOptimize(frames);
    }
}

BENCHMARK(BM_MouseMoved)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestBaseline)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickLookItems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StableSortBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runCanvasBenchmarks(argc, argv, [] {}); }
