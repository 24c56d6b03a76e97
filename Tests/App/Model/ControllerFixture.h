#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Persistence/StoreFixture.h"
#include "FakePorts.h"
#include "Model/BoardController.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick::testing {

// A board in a real database file, a controller over it on a virtual clock,
// and fakes for its canvas, dialogs and log. Every write to the boards, items
// and snapshots tables is counted by triggers in the file itself.
class ControllerFixture : public StoreFixture {
public:
    // 2025-03-04 15:07 in New York.
    static constexpr Date kStart{762811620};

    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(kStart);
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<FakeCanvas> canvas = std::make_shared<FakeCanvas>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeSystemLog> log = std::make_shared<FakeSystemLog>();
    std::shared_ptr<FakeGuide> guide = std::make_shared<FakeGuide>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<BoardStore> store{open()};
    BoardRecord record = board("Board");
    // Source-folder services; empty unless a test sets them.
    std::shared_ptr<SecurityScope> securityScope;
    std::shared_ptr<const FileInfoReader> fileInfoReader;
    FolderEventsFactory folderEvents;
    // The app's settings; none unless a test sets them.
    std::shared_ptr<const AppSettings> settings;
    // The content index's keeper; none unless a test sets it.
    std::shared_ptr<ContentIndexer> contentIndexer;

    ControllerFixture() {
        SQLiteDatabase db(path);
        for (const char* sql : {
                 "CREATE TABLE writes (kind TEXT, id TEXT)",
                 "CREATE TRIGGER board_insert AFTER INSERT ON boards BEGIN INSERT INTO writes VALUES ('board', NEW.id); END",
                 "CREATE TRIGGER board_update AFTER UPDATE ON boards BEGIN INSERT INTO writes VALUES ('board', NEW.id); END",
                 "CREATE TRIGGER item_insert AFTER INSERT ON items BEGIN INSERT INTO writes VALUES ('item', NEW.id); END",
                 "CREATE TRIGGER item_update AFTER UPDATE ON items BEGIN INSERT INTO writes VALUES ('item', NEW.id); END",
                 "CREATE TRIGGER item_delete AFTER DELETE ON items BEGIN INSERT INTO writes VALUES ('delete', OLD.id); END",
                 "CREATE TRIGGER snapshot_insert AFTER INSERT ON snapshots "
                 "BEGIN INSERT INTO writes VALUES ('snapshot', NEW.label); END",
             }) {
            db.execute(sql);
        }
    }

    ControllerServices services() const {
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        services.dialogs = dialogs;
        services.log = log;
        services.calendar = Calendar("America/New_York", "en_US");
        services.securityScope = securityScope;
        services.fileInfoReader = fileInfoReader;
        services.folderEvents = folderEvents;
        services.guide = guide;
        services.workspace = workspace;
        services.settings = settings;
        services.contentIndexer = contentIndexer;
        return services;
    }

    // Stores the record with these items, then forgets those writes.
    void seed(const std::vector<CanvasItem>& items) {
        store->save(record);
        store->saveItems(record.id, items, {});
        clearWrites();
    }

    // Opening writes the record (and deletes an empty Inbox); those writes
    // are kept in openingWrites and cleared, so tests count what follows.
    std::shared_ptr<BoardController> openBoard(bool withCanvas = true) {
        auto controller = BoardController::make(record, store, services());
        if (withCanvas) controller->setCanvas(canvas);
        openingWrites = writes();
        clearWrites();
        return controller;
    }
    std::vector<std::string> openingWrites;

    // The writes since the last clear, in order: "board", "item <n>",
    // "delete <n>", "snapshot <label>" (items by their fixture number when they have one).
    std::vector<std::string> writes() const {
        SQLiteDatabase db(path);
        std::vector<std::string> result;
        for (const auto& row : db.query("SELECT kind, id FROM writes ORDER BY rowid")) {
            std::string kind = *row[0].asText();
            std::string id = row[1].asText() ? *row[1].asText() : "";
            if (kind == "board") {
                result.push_back(kind);
            } else if (kind == "snapshot") {
                result.push_back(kind + " " + id);
            } else {
                result.push_back(kind + " " + number(id));
            }
        }
        return result;
    }
    std::size_t boardWrites() const {
        std::size_t count = 0;
        for (const std::string& write : writes()) count += write == "board";
        return count;
    }
    void clearWrites() const {
        SQLiteDatabase db(path);
        db.execute("DELETE FROM writes");
    }

    std::vector<CanvasItem> storedItems() { return store->items(record.id); }

    static CanvasItem note(int n, Rect frame, std::optional<UUID> parent = std::nullopt) {
        CanvasItem item;
        item.id = id(n);
        item.kind = ItemKind::note;
        item.frame = frame;
        item.parentID = parent;
        item.text = "Note " + std::to_string(n);
        return item;
    }
    static CanvasItem label(int n, Rect frame, std::optional<UUID> parent = std::nullopt) {
        CanvasItem item = note(n, frame, parent);
        item.kind = ItemKind::label;
        return item;
    }
    static CanvasItem inbox(int n, Rect frame) { return region(n, frame, RegionRole::inbox); }

private:
    // "00000000-0000-0000-0000-000000000012" reads as "12"; other ids stay whole.
    static std::string number(const std::string& text) {
        if (text.rfind("00000000-0000-0000-0000-", 0) != 0) return text;
        std::size_t digits = text.find_first_not_of('0', 24);
        return digits == std::string::npos ? "0" : text.substr(digits);
    }
};

}  // namespace tesselwick::testing
