/*
 * Gives the store tests a database file in a temporary folder, with helpers that open stores on it
 * and build boards and items with numbered ids. Each call to open makes a new store on the same
 * file, so a test can reopen what an earlier store wrote.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "Canvas/CanvasItem.h"
#include "Core/Canvas/BoardFixtures.h"
#include "Persistence/BoardStore.h"
#include "Platform/Compression.h"
#include "TemporaryFolder.h"

namespace tesselwick::testing {

// A store on a fresh database file, with helpers to build boards and items.
class StoreFixture {
public:
    // Declared before path, which is made from it, and destroyed after it.
    TemporaryFolder folder;
    std::string path = folder.file("Tesselwick.sqlite");

    std::unique_ptr<BoardStore> open(std::shared_ptr<const SnapshotCodec> codec = std::make_shared<Compression>()) {
        return std::make_unique<BoardStore>(path, std::move(codec));
    }

    // Runs SQL through the sqlite3 command, as another program would.
    void sqlite3(const std::string& sql) const {
        // Double quotes around the SQL leave room for its own single-quoted strings.
        std::string command = "sqlite3 '" + path + "' \"" + sql + "\"";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed: " + sql);
    }

    static BoardRecord board(const std::string& name, std::int64_t sortIndex = 0, double created = 0) {
        BoardRecord record;
        record.id = UUID::random();
        record.name = name;
        record.sortIndex = sortIndex;
        record.created = Date{created};
        return record;
    }

    static UUID id(int n) { return numberedID(n); }
    static CanvasItem file(int n, Rect frame, std::optional<UUID> parent = std::nullopt) {
        return numberedFile(n, frame, parent);
    }
    static CanvasItem region(int n, Rect frame, std::optional<RegionRole> role = std::nullopt) {
        return numberedRegion(n, frame, role);
    }
};

}  // namespace tesselwick::testing
