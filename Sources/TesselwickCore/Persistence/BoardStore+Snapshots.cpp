/*
 * Saves, lists and reads back a board's arrangement history in the snapshots table. The public
 * calls take snapshotLock_ and, finishSnapshot apart, first wait for a begun snapshot, because its
 * thread uses the encoder without holding that lock. A save compares fingerprints with the board's
 * newest row, inserts the arrangement only when they differ, and trims the history in the same
 * transaction. Reading goes the other way: the blob is unpacked where possible and its JSON array
 * decoded into items.
 */
#include <algorithm>
#include <system_error>

#include "Canvas/Arrangement.h"
#include "Persistence/BoardStore.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

namespace {

using Value = SQLiteDatabase::Value;

// The bytes JSONValue would write for the array of the items' json(), each
// item written as stored without building a tree.
std::string arrangementJSON(const std::vector<CanvasItem>& arrangement) {
    std::string json = "[";
    for (const CanvasItem& item : arrangement) {
        // The bracket alone has size 1, so a larger size means an item was already written: two
        // items a and b give [a,b], and no items give [].
        if (json.size() > 1) json.push_back(',');
        json += item.encodedJSON();
    }
    json.push_back(']');
    return json;
}

std::vector<CanvasItem> arrangementFromJSON(const std::string& bytes) {
    JSONValue json = JSONValue::decode(bytes, JSONValue::TextBytes::keepRaw);
    const JSONValue::Array* values = json.arrayValue();
    // Valid JSON of another shape, such as an object, is an error here and does not pass for an
    // empty arrangement.
    if (!values) throw JSONDecodeError("arrangement: expected a JSON array");
    std::vector<CanvasItem> items;
    items.reserve(values->size());
    for (const JSONValue& value : *values) items.push_back(CanvasItem::fromJSON(value));
    return items;
}

std::optional<BoardSnapshot> snapshotFromRow(const SQLiteDatabase::Row& row, const UUID& board) {
    // The columns are read by position, so their order must match the SELECT in snapshots(); the
    // board is not among them and comes from the caller.
    if (row.size() < 6) return std::nullopt;
    const std::string* idText = row[0].asText();
    std::optional<UUID> id = idText ? UUID::parse(*idText) : std::nullopt;
    std::optional<double> created = row[1].asReal();
    // Only an unreadable id or date drops the row. Further down, a label or author that is not
    // text becomes empty, and a count that is not an integer becomes 0.
    if (!id || !created) return std::nullopt;
    BoardSnapshot snapshot;
    snapshot.id = *id;
    snapshot.boardID = board;
    snapshot.created = Date{*created};
    snapshot.label = row[2].asText() ? *row[2].asText() : std::string();
    snapshot.author = row[3].asText() ? *row[3].asText() : std::string();
    snapshot.files = row[4].asInteger().value_or(0);
    snapshot.groups = row[5].asInteger().value_or(0);
    return snapshot;
}

}  // namespace

std::optional<BoardSnapshot> BoardStore::saveSnapshot(const UUID& board, const std::string& label,
                                                      const std::string& author,
                                                      const std::vector<CanvasItem>& arrangement, Date at) {
    std::lock_guard lock(snapshotLock_);
    waitForSnapshot();
    std::string fingerprint = Arrangement::fingerprint(arrangement);
    // Only the newest row counts: saving A, A stores one row, while A, B, A stores three.
    if (isNewestSnapshot(board, fingerprint)) return std::nullopt;

    std::string json = arrangementJSON(arrangement);
    std::optional<std::string> packed = codec_ ? codec_->compress(json) : std::nullopt;
    std::string data = packed ? std::move(*packed) : std::move(json);

    BoardSnapshot snapshot{UUID::random(), board, at, label, author, 0, 0};
    for (const CanvasItem& item : arrangement) {
        // Regions with the row role are left out of the groups: three files, one row region and
        // one other region give files 3 and groups 1.
        if (item.kind == ItemKind::file) ++snapshot.files;
        if (item.kind == ItemKind::region && item.role != RegionRole::row) ++snapshot.groups;
    }
    insertSnapshot(snapshot, fingerprint, std::move(data));
    return snapshot;
}

std::optional<BoardSnapshot> BoardStore::saveSnapshotOfItems(const UUID& board, const std::string& label,
                                                             const std::string& author, const ItemMap& items, Date at) {
    std::lock_guard lock(snapshotLock_);
    waitForSnapshot();
    // Must come before the snapshot is built, since files() and groups() are read from the encoder
    // for it.
    snapshotEncoder_.takeItems(items);
    return storeTaken(BoardSnapshot{UUID::random(), board, at, label, author, snapshotEncoder_.files(),
                                    snapshotEncoder_.groups()},
                      SnapshotEncoder::kMostThreads);
}

void BoardStore::beginSnapshotOfItems(const UUID& board, const std::string& label, const std::string& author,
                                      const ItemMap& items, Date at) {
    std::lock_guard lock(snapshotLock_);
    waitForSnapshot();
    snapshotEncoder_.takeItems(items);
    BoardSnapshot snapshot{UUID::random(), board, at, label, author, snapshotEncoder_.files(),
                           snapshotEncoder_.groups()};
    // The caller goes on with a core of its own; the rest may help pack.
    const unsigned threads = std::max(1u, defaultConcurrency() - 1);
    // The task captures its own copy of the snapshot and no reference to items, which the caller
    // may change once this returns. With a concurrency of 8 it gets 7 threads, with 1 it still
    // gets 1.
    auto store = [this, snapshot = std::move(snapshot), threads] { return storeTaken(snapshot, threads); };
    try {
        pendingSnapshot_ = std::async(std::launch::async, std::move(store));
    } catch (const std::system_error&) {
        // No thread to be had: stored when finished instead.
        pendingSnapshot_ = std::async(std::launch::deferred, std::move(store));
    }
}

std::optional<BoardSnapshot> BoardStore::finishSnapshot() {
    // The lock can be held through get() because the begun thread never takes it.
    std::lock_guard lock(snapshotLock_);
    if (!pendingSnapshot_.valid()) return std::nullopt;
    // get() rethrows what storeTaken threw and leaves the future invalid, so a second call gives
    // nothing.
    return pendingSnapshot_.get();
}

void BoardStore::waitForSnapshot() {
    // Waits without get(), so the result or error stays for finishSnapshot. A deferred task runs
    // here, on the waiting thread.
    if (pendingSnapshot_.valid()) pendingSnapshot_.wait();
}

// Runs under the caller's snapshotLock_ or on the begun thread without it, so it must not lock: a
// caller may be holding the mutex while it waits for that thread.
std::optional<BoardSnapshot> BoardStore::storeTaken(BoardSnapshot snapshot, unsigned threads) {
    std::string fingerprint = snapshotEncoder_.fingerprintTaken(threads);
    // Checked before data() is asked for, so an unchanged arrangement goes no further than its
    // fingerprint.
    if (isNewestSnapshot(snapshot.boardID, fingerprint)) return std::nullopt;
    insertSnapshot(snapshot, fingerprint, snapshotEncoder_.data());
    return snapshot;
}

bool BoardStore::isNewestSnapshot(const UUID& board, const std::string& fingerprint) {
    std::vector<SQLiteDatabase::Row> newest =
        db_.query("SELECT fingerprint FROM snapshots WHERE board_id = ? ORDER BY created DESC LIMIT 1",
                  {Value::text(board.text())});
    // A board without snapshots has no newest one, so its first is stored whatever it holds.
    if (newest.empty() || newest.front().empty()) return false;
    const std::string* stored = newest.front().front().asText();
    return stored && *stored == fingerprint;
}

void BoardStore::insertSnapshot(const BoardSnapshot& snapshot, const std::string& fingerprint, std::string data) {
    Value boardID = Value::text(snapshot.boardID.text());
    // One transaction for both statements: if the trimming fails, the new row goes too.
    db_.transaction([&] {
        db_.execute("INSERT INTO snapshots (id, board_id, created, label, author, files, groups, fingerprint, data)\n"
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {Value::text(snapshot.id.text()), boardID,
                     Value::real(snapshot.created.secondsSinceReferenceDate), Value::text(snapshot.label),
                     Value::text(snapshot.author), Value::integer(snapshot.files), Value::integer(snapshot.groups),
                     Value::text(fingerprint), Value::blob(std::move(data))});
        // With a limit of 80 and 80 rows stored, the insert makes 81 and this removes the one with
        // the earliest created date.
        db_.execute("DELETE FROM snapshots WHERE board_id = ? AND id NOT IN\n"
                    "    (SELECT id FROM snapshots WHERE board_id = ? ORDER BY created DESC LIMIT ?)",
                    {boardID, boardID, Value::integer(historyLimit)});
    });
}

std::vector<BoardSnapshot> BoardStore::snapshots(const UUID& board) {
    std::lock_guard lock(snapshotLock_);
    waitForSnapshot();
    std::vector<BoardSnapshot> snapshots;
    for (const SQLiteDatabase::Row& row :
         db_.query("SELECT id, created, label, author, files, groups FROM snapshots WHERE board_id = ? ORDER BY created DESC",
                   {Value::text(board.text())})) {
        // An unreadable row is skipped, so it does not hide the rest of the history.
        if (std::optional<BoardSnapshot> snapshot = snapshotFromRow(row, board)) snapshots.push_back(std::move(*snapshot));
    }
    return snapshots;
}

std::optional<std::vector<CanvasItem>> BoardStore::arrangement(const UUID& snapshot) {
    std::lock_guard lock(snapshotLock_);
    waitForSnapshot();
    std::vector<SQLiteDatabase::Row> rows =
        db_.query("SELECT data FROM snapshots WHERE id = ?", {Value::text(snapshot.text())});
    if (rows.empty() || rows.front().empty()) return std::nullopt;
    const std::string* blob = rows.front().front().asBlob();
    if (!blob) return std::nullopt;
    // Bytes that do not unpack are read as plain JSON: older snapshots were
    // stored so when compression failed, and damaged ones then fail to decode.
    std::optional<std::string> unpacked = codec_ ? codec_->decompress(*blob) : std::nullopt;
    return arrangementFromJSON(unpacked ? *unpacked : *blob);
}

}  // namespace tesselwick
