#include "Persistence/BoardStore.h"

#include <filesystem>

#include "Foundation/XDGFolders.h"
#include "Map/ImageFeatures.h"

namespace tesselwick {

namespace {

const char* const kStepA[] = {
    "CREATE TABLE IF NOT EXISTS boards (id TEXT PRIMARY KEY, data BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS items (\n    id TEXT PRIMARY KEY,\n"
    "    board_id TEXT NOT NULL REFERENCES boards(id) ON DELETE CASCADE,\n    data BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS items_board ON items(board_id)",
    "CREATE TABLE IF NOT EXISTS signals (\n    path TEXT PRIMARY KEY, modified REAL NOT NULL, size INTEGER NOT NULL,\n"
    "    snippet TEXT, image BLOB)",
    "PRAGMA user_version = 1",
};

// Version 2 drops signals taken before their format settled.
const char* const kStepB[] = {
    "DELETE FROM signals",
    "PRAGMA user_version = 2",
};

const char* const kStepC[] = {
    "CREATE TABLE IF NOT EXISTS snapshots (\n    id TEXT PRIMARY KEY,\n"
    "    board_id TEXT NOT NULL REFERENCES boards(id) ON DELETE CASCADE,\n"
    "    created REAL NOT NULL, label TEXT NOT NULL, author TEXT NOT NULL,\n"
    "    files INTEGER NOT NULL, groups INTEGER NOT NULL, fingerprint TEXT NOT NULL,\n    data BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS snapshots_board ON snapshots(board_id, created)",
    "PRAGMA user_version = 3",
};

// Prints are compared with each other, so all of them must come from one
// descriptor, and the signals rows hold bare floats with no room to say which.
// The file's header keeps that descriptor's revision instead, in SQLite's
// application id, which nothing else reads in this file. Rows with a print
// go once it differs; text-only rows hold nothing the descriptor made.
void retireEarlierPrints(SQLiteDatabase& db) {
    std::vector<SQLiteDatabase::Row> rows = db.query("PRAGMA application_id");
    if (!rows.empty() && !rows.front().empty() && rows.front().front().asInteger() == ImageFeatures::revision) return;
    db.transaction([&] {
        db.execute("DELETE FROM signals WHERE image IS NOT NULL");
        db.execute("PRAGMA application_id = " + std::to_string(ImageFeatures::revision));
    });
}

}  // namespace

std::string BoardStore::defaultPath() {
    std::filesystem::path folder = xdgDataHome() / "Tesselwick";
    std::filesystem::create_directories(folder);
    return (folder / "Tesselwick.sqlite").string();
}

BoardStore::BoardStore(const std::string& path, std::shared_ptr<const SnapshotCodec> codec)
    : db_(path), codec_(std::move(codec)), snapshotEncoder_(codec_) {
    migrate();
}

std::int64_t BoardStore::userVersion() {
    std::vector<SQLiteDatabase::Row> rows = db_.query("PRAGMA user_version");
    if (rows.empty() || rows.front().empty()) return 0;
    return rows.front().front().asInteger().value_or(0);
}

void BoardStore::migrate() {
    // Each step commits on its own, so a failed opening resumes after the last one.
    auto run = [this](const auto& statements) {
        db_.transaction([&] {
            for (const char* sql : statements) db_.execute(sql);
        });
    };
    std::int64_t version = userVersion();
    if (version > schemaVersion) return;  // a newer release's file is used as it stands
    if (version <= 0) run(kStepA);
    if (version <= 1) run(kStepB);
    if (version <= 2) run(kStepC);
    retireEarlierPrints(db_);
}

void BoardStore::clearSignalCache() { db_.execute("DELETE FROM signals"); }

}  // namespace tesselwick
