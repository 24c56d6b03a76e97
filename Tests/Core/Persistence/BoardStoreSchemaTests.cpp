#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;
using Rows = std::vector<SQLiteDatabase::Row>;

class BoardStoreSchemaTest : public ::testing::Test, protected testing::StoreFixture {
protected:
    Rows schema() {
        SQLiteDatabase db(path);
        return db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    }
    std::int64_t version() {
        SQLiteDatabase db(path);
        return *db.query("PRAGMA user_version")[0][0].asInteger();
    }
    std::int64_t count(const std::string& table) {
        SQLiteDatabase db(path);
        return *db.query("SELECT count(*) FROM " + table)[0][0].asInteger();
    }
    // The version-1 schema, as an older release left it.
    void makeVersion1File() {
        sqlite3("CREATE TABLE boards (id TEXT PRIMARY KEY, data BLOB NOT NULL);"
                "CREATE TABLE items (id TEXT PRIMARY KEY, board_id TEXT NOT NULL REFERENCES boards(id) ON DELETE CASCADE, data BLOB NOT NULL);"
                "CREATE INDEX items_board ON items(board_id);"
                "CREATE TABLE signals (path TEXT PRIMARY KEY, modified REAL NOT NULL, size INTEGER NOT NULL, snippet TEXT, image BLOB);"
                "INSERT INTO boards VALUES ('B', x'7B7D');"
                "INSERT INTO items VALUES ('I', 'B', x'7B7D');"
                "INSERT INTO signals VALUES ('/a.txt', 0, 1, 'old', NULL);"
                "PRAGMA user_version = 1;");
    }
};

TEST_F(BoardStoreSchemaTest, NewFileGetsTheExactSchemaAtVersion3) {
    open();
    Rows expected = {
        {Value::text("table"), Value::text("boards"),
         Value::text("CREATE TABLE boards (id TEXT PRIMARY KEY, data BLOB NOT NULL)")},
        {Value::text("table"), Value::text("items"),
         Value::text("CREATE TABLE items (\n    id TEXT PRIMARY KEY,\n"
                     "    board_id TEXT NOT NULL REFERENCES boards(id) ON DELETE CASCADE,\n    data BLOB NOT NULL)")},
        {Value::text("index"), Value::text("items_board"), Value::text("CREATE INDEX items_board ON items(board_id)")},
        {Value::text("table"), Value::text("signals"),
         Value::text("CREATE TABLE signals (\n    path TEXT PRIMARY KEY, modified REAL NOT NULL, size INTEGER NOT NULL,\n"
                     "    snippet TEXT, image BLOB)")},
        {Value::text("table"), Value::text("snapshots"),
         Value::text("CREATE TABLE snapshots (\n    id TEXT PRIMARY KEY,\n"
                     "    board_id TEXT NOT NULL REFERENCES boards(id) ON DELETE CASCADE,\n"
                     "    created REAL NOT NULL, label TEXT NOT NULL, author TEXT NOT NULL,\n"
                     "    files INTEGER NOT NULL, groups INTEGER NOT NULL, fingerprint TEXT NOT NULL,\n"
                     "    data BLOB NOT NULL)")},
        {Value::text("index"), Value::text("snapshots_board"),
         Value::text("CREATE INDEX snapshots_board ON snapshots(board_id, created)")},
    };
    Rows actual = schema();
    // SQLite's automatic primary-key indexes have no SQL; they are not ours to check.
    std::erase_if(actual, [](const SQLiteDatabase::Row& row) { return row[2].isNull(); });
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(version(), 3);
    // Opening again changes nothing.
    open();
    EXPECT_EQ(version(), 3);
}

TEST_F(BoardStoreSchemaTest, Version1LosesSignalsKeepsBoardsAndGainsSnapshots) {
    makeVersion1File();
    open();
    EXPECT_EQ(version(), 3);
    EXPECT_EQ(count("boards"), 1);
    EXPECT_EQ(count("items"), 1);
    EXPECT_EQ(count("signals"), 0);
    EXPECT_EQ(count("snapshots"), 0);
}

TEST_F(BoardStoreSchemaTest, Version2KeepsItsSignals) {
    makeVersion1File();
    sqlite3("PRAGMA user_version = 2;");
    open();
    EXPECT_EQ(version(), 3);
    EXPECT_EQ(count("signals"), 1);
    EXPECT_EQ(count("snapshots"), 0);
}

TEST_F(BoardStoreSchemaTest, NewerVersionIsLeftAlone) {
    sqlite3("CREATE TABLE future (x); PRAGMA user_version = 4;");
    Rows before = schema();
    open();
    EXPECT_EQ(schema(), before);
    EXPECT_EQ(version(), 4);
}

TEST_F(BoardStoreSchemaTest, FailedStepKeepsTheStepsBeforeIt) {
    // A table named like the index of step C makes that step fail.
    sqlite3("CREATE TABLE snapshots_board (x);");
    try {
        open();
        FAIL() << "expected an error";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("SQLite: ", 0), 0u);
    }
    EXPECT_EQ(version(), 2);
    SQLiteDatabase db(path);
    EXPECT_TRUE(db.query("SELECT name FROM sqlite_master WHERE name = 'snapshots'").empty());
}

TEST_F(BoardStoreSchemaTest, DefaultPathFollowsXDGDataHome) {
    const char* savedXDG = std::getenv("XDG_DATA_HOME");
    std::optional<std::string> xdg = savedXDG ? std::optional<std::string>(savedXDG) : std::nullopt;
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
    EXPECT_EQ(BoardStore::defaultPath(), folder.file("data/Tesselwick/Tesselwick.sqlite"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("data/Tesselwick")));

    setenv("HOME", folder.file("home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(BoardStore::defaultPath(), folder.file("home/.local/share/Tesselwick/Tesselwick.sqlite"));
    setenv("HOME", home.c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
}

}  // namespace
}  // namespace tesselwick
