/*
 * Opens the board store on database files in various states and inspects the result through
 * separate SQLite connections. The schema version decides which upgrade steps run: an old file
 * gains what it lacks, a newer one is left alone, and a failing step keeps the steps done before
 * it. A further group covers cached image prints of an earlier descriptor, which are dropped at
 * opening while other cached rows stay. The last test checks where the database goes by default.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Map/ImageFeatures.h"
#include "StoreFixture.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;
using Rows = std::vector<SQLiteDatabase::Row>;

// The helpers each open their own connection to the fixture's path, so they see what is stored in
// the file, not what a store holds in memory.
class BoardStoreSchemaTest : public ::testing::Test, protected testing::StoreFixture {
protected:
    // Sorting by name gives a fixed order, so the rows can be compared as one list.
    Rows schema() {
        SQLiteDatabase db(path);
        return db.query("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    }
    // SQLite keeps this number in the file header; it is 0 in a file where it was never set.
    std::int64_t version() {
        SQLiteDatabase db(path);
        return *db.query("PRAGMA user_version")[0][0].asInteger();
    }
    // The table name is joined into the SQL because SQLite cannot bind a name as a parameter; pass
    // fixed names only.
    std::int64_t count(const std::string& table) {
        SQLiteDatabase db(path);
        return *db.query("SELECT count(*) FROM " + table)[0][0].asInteger();
    }
    // The version-1 schema, as an older release left it.
    void makeVersion1File() {
        // Each table gets one row, so that the tests can tell a table that was kept from one that
        // was emptied or made anew.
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
    // SQLite keeps a CREATE statement's text as it was written, so even line breaks and indents in
    // the store's SQL must match these strings. Rows are in name order, as the query returns them.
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
    // Not const, as rows are erased from it next.
    Rows actual = schema();
    // SQLite's automatic primary-key indexes have no SQL; they are not ours to check.
    std::erase_if(actual, [](const SQLiteDatabase::Row& row) { return row[2].isNull(); });
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(version(), 3);
    // Opening again changes nothing.
    open();
    EXPECT_EQ(version(), 3);
}

// Boards and items are the user's data and must survive, while signals is a cache that can be
// filled again.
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
    // Same tables and rows, but marked as version 2, so the step that empties signals is already
    // behind it and must not run.
    sqlite3("PRAGMA user_version = 2;");
    open();
    EXPECT_EQ(version(), 3);
    EXPECT_EQ(count("signals"), 1);
    EXPECT_EQ(count("snapshots"), 0);
}

// Opening must neither fail nor add its own tables, as a newer layout may give them another
// meaning.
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
    // The steps up to version 2 were committed with their version number, so a later opening can
    // go on from there.
    EXPECT_EQ(version(), 2);
    SQLiteDatabase db(path);
    // The step that failed on the index also creates this table, so its absence shows that the
    // step was undone as a whole.
    EXPECT_TRUE(db.query("SELECT name FROM sqlite_master WHERE name = 'snapshots'").empty());
}

// A print of the current descriptor: 768 floats.
std::vector<float> currentPrint() {
    std::vector<float> print(ImageFeatures::descriptorLength);
    // Values 1, 1/2, 1/3 and so on are all different, so a shifted or reordered print would not
    // compare equal.
    for (std::size_t i = 0; i < print.size(); ++i) print[i] = 1.0f / static_cast<float>(i + 1);
    return print;
}

// Copies the floats as raw bytes, four for each, with no header or length: 768 floats give 3072
// bytes.
std::string bareBytes(const std::vector<float>& floats) {
    std::string bytes(floats.size() * 4, '\0');
    std::memcpy(bytes.data(), floats.data(), bytes.size());  // the test machine is little-endian
    return bytes;
}

// Size and time equal those in the rows inserted below, so a missing result cannot be put down to
// a changed file.
FileInfo cachedFile(const std::string& path) {
    FileInfo info;
    info.path = path;
    info.size = 100;
    info.modified = Date{1000};
    return info;
}

// Files earlier releases left at version 3: prints of an earlier descriptor,
// bare or followed by a word naming that descriptor's revision (an empty
// print as the word alone), and a text-only row beside them.
TEST_F(BoardStoreSchemaTest, PrintsOfAnEarlierDescriptorAreDroppedOnceAtOpening) {
    // The explicit length is needed because of the zero bytes; without it the string would end
    // after the first byte.
    const std::string word("\x02\x00\x00\x00", 4);
    struct Case {
        const char* name;
        std::string image;
        // Stored in the file header, apart from the schema version, so a file can be at version 3
        // and still hold old prints.
        std::int64_t applicationId;  // 0 as every release before this one left it
    };
    const Case cases[] = {
        {"bare floats", bareBytes(currentPrint()), 0},
        {"floats and a revision word", bareBytes(currentPrint()) + word, 0},
        {"a revision word alone", word, 0},
        {"bare floats of the previous revision", bareBytes(currentPrint()), ImageFeatures::revision - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The write-ahead log and shared-memory files go too, or the next case could pick up
        // leftovers of the last one.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        // Creates the schema; the returned store is dropped at once, so it is closed before the
        // rows are written behind its back.
        open();
        {
            // The inner block closes this connection before the store opens the file again.
            SQLiteDatabase db(path);
            db.execute("INSERT INTO signals VALUES ('/d/photo.jpg', 1000, 100, 'Seen in it', ?)", {Value::blob(c.image)});
            db.execute("INSERT INTO signals VALUES ('/d/notes.txt', 1000, 100, 'Kept excerpt', NULL)");
            db.execute("PRAGMA application_id = " + std::to_string(c.applicationId));
        }
        std::unique_ptr<BoardStore> store = open();
        // The photo's excerpt goes along with its print, since the whole row is dropped. The row
        // without a print stays, which leaves a count of 1.
        EXPECT_EQ(store->signals(cachedFile("/d/photo.jpg")), std::nullopt);
        EXPECT_EQ(store->signals(cachedFile("/d/notes.txt")), (BoardStore::Signals{"Kept excerpt", std::nullopt}));
        EXPECT_EQ(count("signals"), 1);

        // Read again, the print is stored bare and served from then on.
        store->storeSignals({"Seen in it", currentPrint()}, cachedFile("/d/photo.jpg"));
        // Opening once more shows that the clearing happens once: the new print is still there.
        store = open();
        EXPECT_EQ(store->signals(cachedFile("/d/photo.jpg")), (BoardStore::Signals{"Seen in it", currentPrint()}));
        SQLiteDatabase db(path);
        const auto lengths = db.query("SELECT length(image) FROM signals WHERE path = '/d/photo.jpg'");
        ASSERT_EQ(lengths.size(), 1u);
        // 768 floats of 4 bytes. A revision word after them would make it 3076.
        EXPECT_EQ(lengths[0][0].asInteger(), 3072);
    }
}

TEST_F(BoardStoreSchemaTest, DefaultPathFollowsXDGDataHome) {
    const char* savedXDG = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may no longer hold the old value once
    // the variable is set.
    std::optional<std::string> xdg = savedXDG ? std::optional<std::string>(savedXDG) : std::nullopt;
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1);
    EXPECT_EQ(BoardStore::defaultPath(), folder.file("data/Tesselwick/Tesselwick.sqlite"));
    // Asking for the path also creates its folder, so SQLite can make the file there.
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("data/Tesselwick")));

    setenv("HOME", folder.file("home").c_str(), 1);
    // With the variable gone, the path falls back to .local/share under HOME.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(BoardStore::defaultPath(), folder.file("home/.local/share/Tesselwick/Tesselwick.sqlite"));
    // The environment is shared by the whole process, so later tests would otherwise see these
    // folders. If XDG_DATA_HOME was not set at the start, the unsetenv above already leaves it
    // that way.
    setenv("HOME", home.c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
}

}  // namespace
}  // namespace tesselwick
