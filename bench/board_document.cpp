// Spatial index queries and document edits on a board of 20,000 cards. Each
// index query has a brute-force twin over the same frames in a flat array;
// compare the two within one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Canvas/BoardDocument.h"

using namespace tesselwick;

namespace {

constexpr int kCards = 20000;
constexpr int kColumns = 141;  // about square

std::vector<CanvasItem> cardGrid() {
    std::vector<CanvasItem> cards;
    cards.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        Point origin{(i % kColumns) * 220.0, (i / kColumns) * 234.0};
        cards.push_back(CanvasItem::file("/bench/file" + std::to_string(i), origin, CanvasItem::fileCardSize));
    }
    return cards;
}

SpatialIndex indexOf(const std::vector<CanvasItem>& cards) {
    SpatialIndex index(BoardDocument::kIndexCellSize);
    for (const CanvasItem& card : cards) index.insert(card.id, card.frame);
    return index;
}

// The reference the index must beat: every frame tested, hits pushed.
class BruteForce {
public:
    explicit BruteForce(const std::vector<CanvasItem>& cards) {
        for (const CanvasItem& card : cards) {
            ids_.push_back(card.id);
            frames_.push_back(card.frame);
        }
    }
    std::vector<UUID> query(const Rect& rect) const {
        std::vector<UUID> result;
        for (std::size_t i = 0; i < frames_.size(); ++i)
            if (frames_[i].intersects(rect)) result.push_back(ids_[i]);
        return result;
    }
    std::vector<UUID> query(Point point) const { return query(Rect(point, Size{0.001, 0.001})); }

private:
    std::vector<UUID> ids_;
    std::vector<Rect> frames_;
};

// A 1440 × 900 view at zoom 1 / range(0), walked across the board.
template <typename Finder>
void visibleRectQuery(benchmark::State& state, const Finder& finder) {
    double zoom = 1.0 / static_cast<double>(state.range(0));
    Size visible{1440 / zoom, 900 / zoom};
    double x = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        auto ids = finder.query(Rect(Point{x, x * 0.6}, visible));
        found += ids.size();
        benchmark::DoNotOptimize(ids);
        x = x > 25000 ? 0 : x + 397;
    }
    state.counters["ids/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

template <typename Finder>
void pointQuery(benchmark::State& state, const std::vector<CanvasItem>& cards, const Finder& finder) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(finder.query(cards[i].frame.center()));
        i = (i + 7919) % cards.size();
    }
}

void BM_VisibleRectQuery(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    visibleRectQuery(state, indexOf(cards));
}
BENCHMARK(BM_VisibleRectQuery)->Arg(1)->Arg(4)->Arg(16);

void BM_VisibleRectBruteForce(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    visibleRectQuery(state, BruteForce(cards));
}
BENCHMARK(BM_VisibleRectBruteForce)->Arg(1)->Arg(4)->Arg(16);

void BM_PointQuery(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    pointQuery(state, cards, indexOf(cards));
}
BENCHMARK(BM_PointQuery);

void BM_PointBruteForce(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    pointQuery(state, cards, BruteForce(cards));
}
BENCHMARK(BM_PointBruteForce);

void BM_DocumentHitTest(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    BoardDocument document(cards);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.hitTest(cards[i].frame.center()));
        i = (i + 7919) % cards.size();
    }
}
BENCHMARK(BM_DocumentHitTest);

// A repack after the first card left: every other card takes the slot
// before it, and the next iteration moves them back; the frames come in id
// order, as an edit's moves do. range(0) 0 moves the frames one by one in
// place, 1 hands them over at once, which enters every frame anew when most
// of the index moves; compare the two within one run.
void BM_SpatialRepackMoves(benchmark::State& state) {
    const std::vector<CanvasItem> cards = cardGrid();
    SpatialIndex index = indexOf(cards);
    std::vector<std::pair<UUID, Rect>> shifted, back;
    for (std::size_t i = 1; i < cards.size(); ++i) {
        shifted.emplace_back(cards[i].id, cards[i - 1].frame);
        back.emplace_back(cards[i].id, cards[i].frame);
    }
    auto byID = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::sort(shifted.begin(), shifted.end(), byID);
    std::sort(back.begin(), back.end(), byID);
    bool forth = true;
    for (auto _ : state) {
        const auto& frames = forth ? shifted : back;
        if (state.range(0) == 0)
            for (const auto& [id, frame] : frames) index.insert(id, frame);
        else
            index.move(frames);
        forth = !forth;
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(shifted.size()));
}
BENCHMARK(BM_SpatialRepackMoves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One undoable move of one card, as a drag step or a nudge would make.
void BM_PerformMoveOneCard(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    BoardDocument document(cards);
    document.setOnChange([](const ChangeNotice& notice) { benchmark::DoNotOptimize(notice.ids.size()); });
    std::size_t i = 0;
    for (auto _ : state) {
        const UUID& id = cards[i].id;
        document.perform("Move", [&](Transaction& t) {
            t.update(id, [](CanvasItem& item) { item.frame = item.frame.offsetBy(3, 0); });
        });
        i = (i + 7919) % cards.size();
    }
}
BENCHMARK(BM_PerformMoveOneCard);

// Moving a 100-card selection in one edit.
void BM_PerformMoveHundredCards(benchmark::State& state) {
    std::vector<CanvasItem> cards = cardGrid();
    BoardDocument document(cards);
    std::size_t start = 0;
    for (auto _ : state) {
        document.perform("Move", [&](Transaction& t) {
            for (std::size_t k = 0; k < 100; ++k)
                t.update(cards[(start + k) % cards.size()].id,
                         [](CanvasItem& item) { item.frame = item.frame.offsetBy(3, 3); });
        });
        start = (start + 977) % cards.size();
    }
}
BENCHMARK(BM_PerformMoveHundredCards);

}  // namespace

BENCHMARK_MAIN();
