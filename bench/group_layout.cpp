// Laying out 20,000 cards in 40 groups, on shelves and near anchors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Layout/GroupLayout.h"

namespace {

using namespace tesselwick;

constexpr int kCards = 20000;
constexpr int kGroups = 40;

struct Board {
    std::vector<LayoutGroup> groups;
    std::unordered_map<UUID, Size> sizes;
};

// Group sizes vary (from 100 to 900 cards) and a third of the cards are
// pictures of varied heights, as on a board of mixed files.
Board makeBoard(bool anchored) {
    // The fixed seed repeats the same sizes on every run, though card IDs are random. An anchored
    // board draws two extra numbers per group from the same generator, so its picture heights
    // differ from those of the shelf board.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> height(112, 400);
    std::uniform_real_distribution<double> plane(-1, 1);
    Board board;
    int remaining = kCards;
    for (int g = 0; g < kGroups; ++g) {
        // Sizes step by 37 and wrap at 801: group 21 gets 877 cards, group 22 gets 113. The last
        // group takes whatever is left, here 20,000 - 17,700 = 2,300, so the total is exactly
        // `kCards`.
        const int count = g + 1 == kGroups ? remaining : 100 + (g * 37) % 801;
        // Holds back one card for each group still to come, so that none ends up empty if the
        // constants change.
        const int members = std::min(count, remaining - (kGroups - g - 1));
        remaining -= members;
        LayoutGroup group{"Group " + std::to_string(g), {}, std::nullopt};
        if (anchored) group.anchor = Point{plane(random), plane(random)};
        for (int i = 0; i < members; ++i) {
            const UUID id = UUID::random();
            group.members.push_back(id);
            // Only every third card gets an entry; the layout receives the others as members
            // without a size in the map.
            if (i % 3 == 0) board.sizes[id] = {200, std::round(height(random))};
        }
        board.groups.push_back(std::move(group));
    }
    return board;
}

void BM_LayoutShelves(benchmark::State& state) {
    const Board board = makeBoard(false);
    for (auto _ : state) {
        LayoutResult result = GroupLayout::layout(board.groups, board.sizes, {0, 0});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_LayoutShelves)->Unit(benchmark::kMillisecond);

void BM_LayoutAnchored(benchmark::State& state) {
    const Board board = makeBoard(true);
    for (auto _ : state) {
        LayoutResult result = GroupLayout::layout(board.groups, board.sizes, {0, 0});
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_LayoutAnchored)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
