// Saving and loading a large board through BoardStore, against the same JSON
// blobs written and read with bare sqlite3 statements; and snapshot packing.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Canvas/Arrangement.h"
#include "Persistence/BoardStore.h"
#include "Platform/Compression.h"

namespace tesselwick {
namespace {

// Times the store's saving and loading of generated cards, and the same work done with bare SQLite
// statements on rows encoded in advance. Save and cold-load iterations get a database of their
// own, made and removed while the timer is paused; warm loads reuse one that was filled before the
// loop. Snapshot packing is measured separately, on the JSON of 2,000 such cards held in memory.
std::vector<CanvasItem> makeCards(int count) {
    std::vector<CanvasItem> items;
    items.reserve(count);
    UUID source = UUID::random();
    UUID group = UUID::random();
    for (int i = 0; i < count; ++i) {
        // Cards fill rows of 100, and each row has its own folder: i = 250 gives "Trip
        // 2/IMG_1250.jpg" at x = 50 × 220 + 0.5 = 11000.5 and y = 2 × 234 = 468.
        CanvasItem item = CanvasItem::file("/home/me/Pictures/Trip " + std::to_string(i / 100) + "/IMG_" +
                                               std::to_string(1000 + i) + ".jpg",
                                           Point{double(i % 100) * 220 + 0.5, double(i / 100) * 234}, Size{200, 214},
                                           std::uint64_t(900000 + i), source);
        // Cards 0, 3, 6 and so on share the one group, 667 of 2,000; the others have no parent set
        // here.
        if (i % 3 == 0) item.parentID = group;
        items.push_back(std::move(item));
    }
    return items;
}

// A fresh database file per run, removed afterwards.
struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        // mkdtemp writes the final name over the X's, so it needs a writable string of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    // Removes the whole folder, and with it the extra files SQLite may keep beside a database in
    // WAL mode.
    ~Scratch() { std::filesystem::remove_all(folder); }
    std::string file(const char* name) const { return (folder / name).string(); }
};

// A fresh store holding one board record and no items.
struct EmptyBoardStore {
    // Declared before the store, so the folder exists when the database is opened and is removed
    // only after the store is destroyed.
    Scratch scratch;
    BoardStore store{scratch.file("s.sqlite")};
    UUID board = UUID::random();
    EmptyBoardStore() {
        BoardRecord record;
        record.id = board;
        store.save(record);
    }
};

void BM_StoreSaveItems(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<CanvasItem> cards = makeCards(count);
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration saves into a store without items; a second save of the same cards would
        // meet rows already there.
        auto fresh = std::make_unique<EmptyBoardStore>();
        state.ResumeTiming();
        fresh->store.saveItems(fresh->board, cards, {});
        state.PauseTiming();
        // Destroyed while the timer is paused, so closing the store and deleting its folder are
        // not counted.
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Repeated loads of one board: the store's buffers and SQLite's pages are warm.
void BM_StoreLoadItems(benchmark::State& state) {
    const int count = int(state.range(0));
    EmptyBoardStore fresh;
    fresh.store.saveItems(fresh.board, makeCards(count), {});
    // The loaded items are released within the iteration, so freeing them is part of the time.
    for (auto _ : state) benchmark::DoNotOptimize(fresh.store.items(fresh.board));
    state.SetItemsProcessed(state.iterations() * count);
}

// The first load after the board was saved into a fresh store, as on opening it.
void BM_StoreLoadItemsCold(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<CanvasItem> cards = makeCards(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<EmptyBoardStore>();
        // The save runs with the timer paused and the same cards serve every iteration, so only
        // the load that follows is measured.
        fresh->store.saveItems(fresh->board, cards, {});
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->store.items(fresh->board));
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The floor: the same rows and blobs with one prepared statement.
sqlite3* openBare(const std::string& path) {
    // The caller owns the connection and has to close it before its scratch folder goes away.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS items (id TEXT PRIMARY KEY, board_id TEXT NOT NULL, data BLOB NOT NULL)",
                 nullptr, nullptr, nullptr);
    return db;
}

void insertBare(sqlite3* db, const std::string& board, const std::vector<std::pair<std::string, std::string>>& rows) {
    // One transaction around all rows; without it SQLite would commit each insert separately, and
    // the commits would outweigh the writing. IMMEDIATE takes the write lock at the start and not
    // at the first insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO items (id, board_id, data) VALUES (?, ?, ?)", -1, &statement, nullptr);
    for (const auto& [id, json] : rows) {
        // Parameters count from 1. SQLITE_TRANSIENT has SQLite copy the bytes during the call, so
        // that copy is part of the measured time.
        sqlite3_bind_text(statement, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, board.data(), int(board.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 3, json.data(), int(json.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        // A statement that has been stepped must be reset before new values can be bound for the
        // next row.
        sqlite3_reset(statement);
    }
    // Every statement has to be finalized before the connection is closed: sqlite3_close refuses
    // while one is still open.
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Encodes ids and JSON ahead of the timed loops, so the bare insert measures SQLite's work and no
// encoding.
std::vector<std::pair<std::string, std::string>> encodedRows(const std::vector<CanvasItem>& cards) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const CanvasItem& card : cards) rows.emplace_back(card.id.text(), card.encodedJSON());
    return rows;
}

void BM_BareSQLiteInsert(benchmark::State& state) {
    const int count = int(state.range(0));
    auto rows = encodedRows(makeCards(count));
    std::string board = UUID::random().text();
    for (auto _ : state) {
        state.PauseTiming();
        // Ids are primary keys and the rows are the same each time, so every iteration needs an
        // empty table.
        auto scratch = std::make_unique<Scratch>();
        sqlite3* db = openBare(scratch->file("b.sqlite"));
        state.ResumeTiming();
        insertBare(db, board, rows);
        state.PauseTiming();
        sqlite3_close(db);
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::vector<std::string> readBare(sqlite3* db, const std::string& board) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM items WHERE board_id = ?", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, board.data(), int(board.size()), SQLITE_TRANSIENT);
    std::vector<std::string> blobs;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Copies the blob by its length, because SQLite's pointer holds only until the next step.
        // Columns count from 0, unlike the parameters bound above.
        blobs.emplace_back(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                           std::size_t(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return blobs;
}

void BM_BareSQLiteRead(benchmark::State& state) {
    const int count = int(state.range(0));
    auto rows = encodedRows(makeCards(count));
    std::string board = UUID::random().text();
    Scratch scratch;
    sqlite3* db = openBare(scratch.file("b.sqlite"));
    insertBare(db, board, rows);
    // Each call prepares its statement anew, so compiling it is timed here too, while the
    // connection and its cached pages are kept.
    for (auto _ : state) benchmark::DoNotOptimize(readBare(db, board));
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * count);
}

// The cold load's like-for-like floor: the first read after the insert on a
// fresh connection, with its statement compiled and its blobs in new memory.
void BM_BareSQLiteReadCold(benchmark::State& state) {
    const int count = int(state.range(0));
    auto rows = encodedRows(makeCards(count));
    std::string board = UUID::random().text();
    for (auto _ : state) {
        state.PauseTiming();
        auto scratch = std::make_unique<Scratch>();
        sqlite3* db = openBare(scratch->file("b.sqlite"));
        insertBare(db, board, rows);
        state.ResumeTiming();
        benchmark::DoNotOptimize(readBare(db, board));
        state.PauseTiming();
        // Closed before the scratch folder is deleted, with the timer still paused.
        sqlite3_close(db);
        scratch.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

std::string snapshotJSON(int cards) {
    JSONValue::Array values;
    for (const CanvasItem& item : makeCards(cards)) values.push_back(item.json());
    // Puts all the cards into one JSON array, the text that both packing benchmarks work on.
    return JSONValue(std::move(values)).encodedOrThrow();
}

void BM_SnapshotCompress(benchmark::State& state) {
    std::string json = snapshotJSON(2000);
    Compression codec;
    std::size_t packed = 0;
    // Keeps only the packed size, for the counters; the packed data itself is dropped in each
    // iteration.
    for (auto _ : state) packed = codec.compress(json)->size();
    // Throughput counts the unpacked JSON, here and when decompressing, so the two speeds can be
    // compared directly.
    state.SetBytesProcessed(state.iterations() * std::int64_t(json.size()));
    state.counters["jsonBytes"] = double(json.size());
    state.counters["packedBytes"] = double(packed);
    // Unpacked over packed size, so higher is better: 1,000,000 bytes packed into 250,000 give 4.
    state.counters["ratio"] = double(json.size()) / double(packed);
}

void BM_SnapshotDecompress(benchmark::State& state) {
    std::string json = snapshotJSON(2000);
    Compression codec;
    // Packed once before the loop, so that only decompression is timed.
    std::string packed = *codec.compress(json);
    for (auto _ : state) benchmark::DoNotOptimize(codec.decompress(packed));
    state.SetBytesProcessed(state.iterations() * std::int64_t(json.size()));
}

// Card counts from a small board to the largest one supported.
void boardSizes(benchmark::internal::Benchmark* bench) {
    // The argument is the number of cards, read as state.range(0).
    bench->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_StoreSaveItems)->Apply(boardSizes);
BENCHMARK(BM_BareSQLiteInsert)->Apply(boardSizes);
BENCHMARK(BM_StoreLoadItems)->Apply(boardSizes);
BENCHMARK(BM_StoreLoadItemsCold)->Apply(boardSizes);
BENCHMARK(BM_BareSQLiteRead)->Apply(boardSizes);
BENCHMARK(BM_BareSQLiteReadCold)->Apply(boardSizes);
// Registered without boardSizes, since the snapshot benchmarks fix their own card count and read
// no argument.
BENCHMARK(BM_SnapshotCompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotDecompress)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tesselwick

BENCHMARK_MAIN();
