#include "Persistence/BoardStore.h"

namespace tesselwick {

using Value = SQLiteDatabase::Value;

std::vector<CanvasItem> BoardStore::items(const UUID& board) {
    const std::vector<Value> parameters{Value::text(board.text())};
    std::vector<CanvasItem> items;
    // Counted first (on the index alone), so that thousands of items are not
    // moved again and again as the list grows.
    if (std::optional<std::int64_t> count = db_.query("SELECT count(*) FROM items WHERE board_id = ?", parameters)
                                                .at(0)
                                                .at(0)
                                                .asInteger()) {
        items.reserve(static_cast<std::size_t>(*count));
    }
    // Rows are read in place: a board of thousands of cards is read without a copy of its blobs.
    db_.forEachRow("SELECT data FROM items WHERE board_id = ?", parameters,
                   [&](const SQLiteDatabase::RowView& row) {
                       std::optional<std::string_view> bytes = row.blob(0);
                       if (!bytes) return;
                       // Read in its final place, sparing a move of every item.
                       CanvasItem& item = items.emplace_back();
                       try {
                           CanvasItem::readStoredJSON(*bytes, item);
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
    });
}

}  // namespace tesselwick
