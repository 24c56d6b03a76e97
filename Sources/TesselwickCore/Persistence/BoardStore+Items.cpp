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

// Room for the rows of a span of rowids, within reason.
std::size_t reservation(std::int64_t span) {
    constexpr std::int64_t kMaxReservedItems = std::int64_t{1} << 20;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(span, 1, kMaxReservedItems));
}

}  // namespace

std::vector<CanvasItem> BoardStore::items(const UUID& board) {
    // Rows come in rowid order. With the first row comes the span of the
    // board's rowids (two index seeks, run once; counting its rows would walk
    // its whole index range), and room for that many items is made before
    // it is read, so that each row is read straight from SQLite's page into
    // its final place. The rows a batch inserts take consecutive rowids, so
    // the span is usually the count; room that stays unused is never
    // written, so it costs no memory pages.
    std::vector<CanvasItem> items;
    db_.forEachRow("SELECT data, (SELECT max(rowid) FROM items WHERE board_id = ?1)"
                   " - (SELECT min(rowid) FROM items WHERE board_id = ?1) + 1"
                   " FROM items WHERE board_id = ?1",
                   {Value::text(board.text())}, [&](const SQLiteDatabase::RowView& row) {
        if (items.capacity() == 0) items.reserve(reservation(row.integer(1)));
        std::optional<std::string_view> blob = row.blob(0);
        if (!blob) return;
        CanvasItem& item = items.emplace_back();
        try {
            CanvasItem::readStoredJSON(*blob, item);
        } catch (const JSONDecodeError&) {
            items.pop_back();  // an unreadable row is skipped; the rest of the board still loads
        }
    });
    // A board whose rows lie among many others' keeps only what it holds.
    if (items.capacity() > 2 * items.size() + kSpareItems) items.shrink_to_fit();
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
