// The undo history of one-card moves out of a big grid group: each move
// repacks the group, so every card after the one that left moves. Each size
// runs twice in one program: "new" is the board's own history; "old" keeps
// the history as main did before, every edit's changes as two whole items in
// a map node, by filing a copy of each returned edit in a deque trimmed to the
// same 200 (the board's own history is off there: limit 0 records nothing).
// One iteration is one move out of the group into a small group beside it.
// Counters, after the 200 moves:
//   history_MB      heap in use that the moves left behind (glibc's count),
//                   which is the history: the board's items only move
//   B_per_card      history_MB over the changed items the kept edits hold
//   rss_MB          the program's resident memory
//   rss_growth_MB   its growth over the moves (the heap trimmed before them)
//   changed/move    changed items per move
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Layout/GroupLayout.h"
#include "Persistence/BoardStore.h"
#include "Platform/Compression.h"

namespace {

using namespace tesselwick;

constexpr int kMoves = 200;
constexpr std::size_t kLimit = BoardDocument::kDefaultUndoLimit;

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double heapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// A grid group of `cards` file cards as a folder scan leaves them (a path,
// an inode number, a source folder), 40 columns wide, a small group to its
// right that takes the cards moved out, and another small one below it.
struct GroupBoard {
    std::unique_ptr<BoardDocument> document;
    UUID big;
    UUID small;
    UUID other;
    std::vector<UUID> order;  // the big group's cards in reading order
    std::size_t next = 0;

    explicit GroupBoard(int cards) {
        constexpr int kColumns = 40;
        const UUID source = UUID::random();
        const double width = BoardDocument::gridWidth(kColumns);
        const int rows = (cards + kColumns - 1) / kColumns;
        CanvasItem group = CanvasItem::region("Documents", Rect(0, 0, width, 72 + rows * 234.0 + 32), std::nullopt);
        CanvasItem side = CanvasItem::region("Picked", Rect(width + 120, 0, BoardDocument::gridWidth(4), 400),
                                             std::nullopt);
        CanvasItem below = CanvasItem::region("Kept", Rect(width + 120, 1000, BoardDocument::gridWidth(4), 400),
                                              std::nullopt);
        big = group.id;
        small = side.id;
        other = below.id;
        std::vector<CanvasItem> items{group, side, below};
        for (int i = 0; i < cards; ++i) {
            const Point origin{32 + (i % kColumns) * 220.0, 72 + (i / kColumns) * 234.0};
            std::string path = "/home/me/Documents/Projects/Scans 2026/scan " + std::to_string(i) + ".pdf";
            CanvasItem card = CanvasItem::file(std::move(path), origin, CanvasItem::fileCardSize,
                                               std::uint64_t(1000 + i), source);
            card.parentID = big;
            items.push_back(std::move(card));
        }
        document = std::make_unique<BoardDocument>(items);
        order = document->gridOrder(big);
    }

    // Moves the first card of the group's reading order out, as the agents'
    // "move files to group" does with one file. The rest keep their order, so
    // it is read once, before the moves.
    Edit moveOneOut() {
        Edit edit = document->moveCards({order[next++]}, small, "Move to “Picked”");
        document->takeDirty();  // as a save would
        return edit;
    }

    // One of the cards moved out so far goes from one small group to the
    // other: a few cards change. After each went one way, each goes back.
    void moveBetweenSmall() {
        const std::size_t moved = next;
        const std::size_t index = round_ % moved;
        const bool back = (round_++ / moved) % 2 == 1;
        document->moveCards({order[index]}, back ? small : other, "Move");
        document->takeDirty();
    }

private:
    std::size_t round_ = 0;
};

void report(benchmark::State& state, double heapBefore, double rssBefore, std::size_t changed) {
    const double held = heapInUse() - heapBefore;
    state.counters["history_MB"] = held / 1e6;
    state.counters["B_per_card"] = changed ? held / static_cast<double>(changed) : 0;
    state.counters["rss_MB"] = residentMB();
    state.counters["rss_growth_MB"] = residentMB() - rssBefore;
}

void BM_MoveOutOfGroup_new(benchmark::State& state) {
    GroupBoard board(static_cast<int>(state.range(0)));
    malloc_trim(0);
    const double heapBefore = heapInUse(), rssBefore = residentMB();
    std::deque<std::size_t> changed;  // changes of the edits the history keeps
    for (auto _ : state) {
        changed.push_back(board.moveOneOut().size());
        if (changed.size() > kLimit) changed.pop_front();
    }
    std::size_t kept = 0;
    for (std::size_t count : changed) kept += count;
    report(state, heapBefore, rssBefore, kept);
    state.counters["changed/move"] = static_cast<double>(kept) / static_cast<double>(changed.size());
}

void BM_MoveOutOfGroup_old(benchmark::State& state) {
    GroupBoard board(static_cast<int>(state.range(0)));
    board.document->setUndoLimit(0);
    malloc_trim(0);
    const double heapBefore = heapInUse(), rssBefore = residentMB();
    std::deque<Edit> history;  // main's undo stack: each filed edit copied in, the oldest dropped
    for (auto _ : state) {
        Edit edit = board.moveOneOut();
        history.push_back(edit);
        while (history.size() > kLimit) history.pop_front();
    }
    std::size_t kept = 0;
    for (const Edit& edit : history) kept += edit.size();
    report(state, heapBefore, rssBefore, kept);
    state.counters["changed/move"] = static_cast<double>(kept) / static_cast<double>(history.size());
}

// A few moves on a fresh board, short enough to count under callgrind:
//   valgrind --tool=callgrind --toggle-collect='*moveOneOut*'
//            bench_undo_history --benchmark_filter=FewMoves
// and divide the instructions by the changed items (the counter times the moves).
void BM_MoveOutOfGroup_FewMoves(benchmark::State& state) {
    GroupBoard board(static_cast<int>(state.range(0)));
    std::size_t changed = 0;
    for (auto _ : state) changed += board.moveOneOut().size();
    state.counters["changed/move"] = static_cast<double>(changed) / static_cast<double>(state.iterations());
}

// Snapshots taken one after another as an agent's changes take them, each
// after `move`, which is not timed: the arrangement, its fingerprint, the
// JSON, compressed, and the row.
template <typename Move>
void snapshotEach(benchmark::State& state, GroupBoard& board, Move move) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    {
        BoardStore store((folder / "b.sqlite").string(), std::make_shared<Compression>());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        store.save(record);
        const UUID boardID = record.id;
        double at = 0;
        store.saveSnapshotOfItems(boardID, "First", "Agent", board.document->items(), Date{at});
        move();
        for (auto _ : state) {
            std::optional<BoardSnapshot> snapshot =
                store.saveSnapshotOfItems(boardID, "Before", "Agent", board.document->items(), Date{at += 1});
            benchmark::DoNotOptimize(snapshot);
            state.PauseTiming();
            move();
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(folder);
}

// Between two snapshots one card left the big group, which moved most of it.
void BM_SnapshotBeforeAgentChange(benchmark::State& state) {
    GroupBoard board(static_cast<int>(state.range(0)));
    snapshotEach(state, board, [&] { board.moveOneOut(); });
}

// Between two snapshots one card went from one small group to the other.
void BM_SnapshotAfterSmallMove(benchmark::State& state) {
    GroupBoard board(static_cast<int>(state.range(0)));
    for (int i = 0; i < 8; ++i) board.moveOneOut();
    snapshotEach(state, board, [&] { board.moveBetweenSmall(); });
}

// Nothing changed between two snapshots: the second stores nothing.
void BM_SnapshotUnchanged(benchmark::State& state) {
    GroupBoard board(static_cast<int>(state.range(0)));
    snapshotEach(state, board, [] {});
}

// New first: the old one's heap, freed, would hide the new one's growth.
BENCHMARK(BM_MoveOutOfGroup_new)->Arg(3000)->Arg(20000)->Iterations(kMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOutOfGroup_old)->Arg(3000)->Arg(20000)->Iterations(kMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOutOfGroup_FewMoves)->Arg(3000)->Arg(20000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotBeforeAgentChange)->Arg(3000)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotAfterSmallMove)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotUnchanged)->Arg(20000)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
