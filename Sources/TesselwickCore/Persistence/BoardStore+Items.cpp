#include "Persistence/BoardStore.h"

namespace tesselwick {

namespace {

using Value = SQLiteDatabase::Value;

std::optional<CanvasItem> decodeItem(const Value& data) {
    const std::string* bytes = data.asBlob();
    if (!bytes) return std::nullopt;
    try {
        return CanvasItem::fromJSON(JSONValue::decode(*bytes, JSONValue::TextBytes::keepRaw));
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<CanvasItem> BoardStore::items(const UUID& board) {
    std::vector<CanvasItem> items;
    for (const SQLiteDatabase::Row& row : db_.query("SELECT data FROM items WHERE board_id = ?", {Value::text(board.text())})) {
        if (std::optional<CanvasItem> item = decodeItem(row.at(0))) items.push_back(std::move(*item));
    }
    return items;
}

void BoardStore::saveItems(const UUID& board, const std::vector<CanvasItem>& upsert, const std::vector<UUID>& remove) {
    if (upsert.empty() && remove.empty()) return;
    Value boardID = Value::text(board.text());
    db_.transaction([&] {
        for (const CanvasItem& item : upsert) {
            // A non-finite number throws here and rolls back the whole batch.
            std::string json = item.encodedJSON();
            db_.execute("INSERT INTO items (id, board_id, data) VALUES (?, ?, ?)\n"
                        "ON CONFLICT(id) DO UPDATE SET board_id = excluded.board_id, data = excluded.data",
                        {Value::text(item.id.text()), boardID, Value::blob(std::move(json))});
        }
        for (const UUID& id : remove) db_.execute("DELETE FROM items WHERE id = ?", {Value::text(id.text())});
    });
}

}  // namespace tesselwick
