/*
 * Gives store tests a temporary folder, a database path inside it, and builders for boards and
 * items. Each open() makes a new store on the same path, so a test can close one and read its data
 * back through another. Item ids come from small numbers, which lets a test name an item again
 * without keeping it.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "Canvas/CanvasItem.h"
#include "Persistence/BoardStore.h"
#include "Platform/Compression.h"
#include "TemporaryFolder.h"

namespace tesselwick::testing {

// A store on a fresh database file, with helpers to build boards and items.
class StoreFixture {
public:
    // Must stay declared before path, whose initializer calls it; members are initialized in
    // declaration order.
    TemporaryFolder folder;
    std::string path = folder.file("Tesselwick.sqlite");

    std::unique_ptr<BoardStore> open(std::shared_ptr<const SnapshotCodec> codec = std::make_shared<Compression>()) {
        return std::make_unique<BoardStore>(path, std::move(codec));
    }

    // Runs SQL through the sqlite3 command, as another program would.
    void sqlite3(const std::string& sql) const {
        // The shell sees the SQL inside double quotes, so single-quoted SQL text passes through,
        // while a double quote, dollar sign or backtick would be taken by the shell.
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

    static UUID id(int n) {
        char text[37];
        // Pads n to the twelve digits of the last group: 5 ends in 000000000005. That makes 36
        // characters plus the terminator. A negative n would put a minus sign in the id and leave
        // nothing valid to dereference below.
        std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
        return *UUID::parse(text);
    }

    static CanvasItem file(int n, Rect frame, std::optional<UUID> parent = std::nullopt) {
        CanvasItem item;
        item.id = id(n);
        item.kind = ItemKind::file;
        item.frame = frame;
        item.parentID = parent;
        item.path = "/files/" + std::to_string(n) + ".txt";
        return item;
    }

    static CanvasItem region(int n, Rect frame, std::optional<RegionRole> role = std::nullopt) {
        CanvasItem item;
        // Files and regions draw on the same ids, so the two need different numbers within one
        // board.
        item.id = id(n);
        item.kind = ItemKind::region;
        item.frame = frame;
        item.z = -1;
        item.text = "Group " + std::to_string(n);
        item.color = CanvasColor::blue;
        item.role = role;
        return item;
    }
};

}  // namespace tesselwick::testing
