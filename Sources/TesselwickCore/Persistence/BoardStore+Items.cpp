#include <algorithm>

#include "Persistence/BoardStore.h"

namespace tesselwick {

using Value = SQLiteDatabase::Value;

namespace {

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
    const std::vector<Value> parameters{Value::text(board.text())};
    std::vector<CanvasItem> items;
    // Counted first, on the index alone, so that the list is made at its final
    // size and each row is read straight from SQLite's page, without a copy.
    std::optional<std::int64_t> count =
        db_.query("SELECT count(*) FROM items WHERE board_id = ?", parameters).at(0).at(0).asInteger();
    if (count) items.reserve(static_cast<std::size_t>(*count));
    db_.forEachRow("SELECT data FROM items WHERE board_id = ?", parameters, [&](const SQLiteDatabase::RowView& row) {
        std::optional<std::string_view> blob = row.blob(0);
        if (!blob) return;
        // Read in its final place, sparing a move of every item.
        CanvasItem& item = items.emplace_back();
        try {
            CanvasItem::readStoredJSON(*blob, item);
        } catch (const JSONDecodeError&) {
            items.pop_back();  // an unreadable row is skipped; the rest of the board still loads
        }
    });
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
