/*
 * Loads, saves and deletes boards, each stored as a JSON blob in a row keyed by the board's id.
 * The sort keys live inside the JSON, so boards() decodes the rows first and orders them in
 * memory, leaving out those it cannot decode.
 */
#include <algorithm>

#include "Persistence/BoardStore.h"

namespace tesselwick {

namespace {

using Value = SQLiteDatabase::Value;

std::optional<BoardRecord> decodeRecord(const Value& data) {
    const std::string* bytes = data.asBlob();
    if (!bytes) return std::nullopt;
    try {
        return BoardRecord::fromJSON(JSONValue::decode(*bytes, JSONValue::TextBytes::keepRaw));
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<BoardRecord> BoardStore::boards() {
    std::vector<BoardRecord> records;
    for (const SQLiteDatabase::Row& row : db_.query("SELECT data FROM boards")) {
        if (std::optional<BoardRecord> record = decodeRecord(row.at(0))) records.push_back(std::move(*record));
    }
    // Boards equal in both index and creation date keep the order the query gave them.
    std::stable_sort(records.begin(), records.end(), [](const BoardRecord& a, const BoardRecord& b) {
        if (a.sortIndex != b.sortIndex) return a.sortIndex < b.sortIndex;
        return a.created < b.created;
    });
    return records;
}

void BoardStore::save(const BoardRecord& record) {
    // Encoding comes first, so a number that cannot be encoded throws before the table is touched.
    std::string json = record.encodedJSON();
    db_.execute("INSERT INTO boards (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET data = excluded.data",
                {Value::text(record.id.text()), Value::blob(std::move(json))});
}

void BoardStore::deleteBoard(const UUID& board) {
    // A snapshot row stored after its board went would outlive it.
    std::lock_guard lock(snapshotLock_);
    // The lock stays held from this wait until the delete has run.
    waitForSnapshot();
    db_.execute("DELETE FROM boards WHERE id = ?", {Value::text(board.text())});
}

}  // namespace tesselwick
