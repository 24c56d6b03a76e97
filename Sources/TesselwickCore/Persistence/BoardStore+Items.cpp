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

// Reads a row's stored text into a new last item; an unreadable row is
// skipped, and the rest of the board still loads.
void appendItem(std::optional<std::string_view> blob, std::vector<CanvasItem>& items) {
    if (!blob) return;
    CanvasItem& item = items.emplace_back();
    try {
        CanvasItem::readStoredJSON(*blob, item);
    } catch (const JSONDecodeError&) {
        items.pop_back();
    }
}

}  // namespace

std::vector<CanvasItem> BoardStore::items(const UUID& board) {
    // The board's rows are read straight from the table, from its lowest
    // rowid to its highest (three index seeks, run once): the rows a batch
    // inserts take consecutive rowids, so these are usually all its own, and
    // walking the board's index instead would seek each row in the table.
    // The first row also gives the span, and room for that many items is
    // made before it is read, so that each row is read straight from
    // SQLite's page into its final place; room that stays unused is never
    // written, so it costs no memory pages.
    std::vector<CanvasItem> items;
    const std::vector<Value> boardOnly{Value::text(board.text())};
    std::size_t own = 0, others = 0;
    std::int64_t stoppedAt = 0;
    bool wholeSpan = db_.forEachRowWhile(
        "SELECT board_id = ?1, data, rowid, (SELECT max(rowid) FROM items WHERE board_id = ?1) - rowid + 1"
        " FROM items WHERE rowid BETWEEN (SELECT min(rowid) FROM items WHERE board_id = ?1)"
        " AND (SELECT max(rowid) FROM items WHERE board_id = ?1)",
        boardOnly, [&](const SQLiteDatabase::RowView& row) {
            if (items.capacity() == 0) items.reserve(reservation(row.integer(3)));
            if (row.integer(0) != 0) {
                ++own;
                appendItem(row.blob(1), items);
                return true;
            }
            if (++others <= own + kSpareItems) return true;
            stoppedAt = row.integer(2);  // another board's row: the rest is read after it
            return false;
        });
    // Where other boards' rows outnumber its own, the rest is found through
    // the board's index, still in rowid order, so no load reads more than
    // about twice its rows.
    if (!wholeSpan) {
        db_.forEachRow("SELECT data FROM items WHERE board_id = ?1 AND rowid > ?2 ORDER BY rowid",
                       {boardOnly[0], Value::integer(stoppedAt)},
                       [&](const SQLiteDatabase::RowView& row) { appendItem(row.blob(0), items); });
    }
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
