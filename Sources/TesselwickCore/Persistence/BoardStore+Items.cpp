#include <algorithm>

#include "Persistence/BoardStore.h"

namespace tesselwick {

using Value = SQLiteDatabase::Value;

namespace {

// A larger buffer, left by an unusually large board, is not kept.
constexpr std::size_t kMaxKeptLoadBytes = std::size_t{32} << 20;

// The page cache a batch of `rows` is saved with. With SQLite's default 2 MB,
// a batch of tens of thousands of rows outgrows it: the id index's pages, hit
// at random, are written to the log and read back again and again before the
// commit. Half a KiB a row holds the pages such a batch changes.
std::int64_t saveCacheKibibytes(std::size_t rows) {
    constexpr std::size_t kMaxKibibytes = 64 * 1024;
    return static_cast<std::int64_t>(std::min(rows / 2, kMaxKibibytes));
}

}  // namespace

std::vector<CanvasItem> BoardStore::items(const UUID& board) {
    std::lock_guard guard(loadBuffer_.lock);
    std::string& bytes = loadBuffer_.bytes;
    auto& rows = loadBuffer_.rows;
    bytes.clear();
    rows.clear();
    // Gathered first, so that the list is made at its final size: thousands of
    // items are then neither moved as it grows nor counted by another query.
    db_.forEachRow("SELECT data FROM items WHERE board_id = ?", {Value::text(board.text())},
                   [&](const SQLiteDatabase::RowView& row) {
                       std::optional<std::string_view> blob = row.blob(0);
                       if (!blob) return;
                       rows.emplace_back(bytes.size(), blob->size());
                       bytes.append(*blob);
                   });
    std::vector<CanvasItem> items;
    items.reserve(rows.size());
    for (const auto& [offset, size] : rows) {
        // Read in its final place, sparing a move of every item.
        CanvasItem& item = items.emplace_back();
        try {
            CanvasItem::readStoredJSON(std::string_view(bytes).substr(offset, size), item);
        } catch (const JSONDecodeError&) {
            items.pop_back();  // an unreadable row is skipped; the rest of the board still loads
        }
    }
    if (bytes.capacity() > kMaxKeptLoadBytes) {
        std::string().swap(bytes);
        std::vector<std::pair<std::size_t, std::size_t>>().swap(rows);
    }
    return items;
}

void BoardStore::saveItems(const UUID& board, const std::vector<CanvasItem>& upsert, const std::vector<UUID>& remove) {
    if (upsert.empty() && remove.empty()) return;
    db_.transaction([&] {
        // One parameter list for the whole batch: only the item's id and text change from row to row.
        std::vector<Value> row{Value(), Value::text(board.text()), Value()};
        for (const CanvasItem& item : upsert) {
            // A non-finite number throws here and rolls back the whole batch.
            row[2] = Value::blob(item.encodedJSON());
            row[0] = Value::text(item.id.text());
            db_.execute("INSERT INTO items (id, board_id, data) VALUES (?, ?, ?)\n"
                        "ON CONFLICT(id) DO UPDATE SET board_id = excluded.board_id, data = excluded.data",
                        row);
        }
        for (const UUID& id : remove) db_.execute("DELETE FROM items WHERE id = ?", {Value::text(id.text())});
    }, saveCacheKibibytes(upsert.size() + remove.size()));
}

}  // namespace tesselwick
