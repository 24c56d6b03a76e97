/*
 * Checks a wrapper around one SQLite connection: how values are bound and read, how a statement
 * ends when its reader stops or throws, how transactions commit or roll back, and how failures are
 * reported. Each fixture test works on a new database file in a temporary folder. Waiting is
 * tested in two ways: two threads sharing one connection, and a second connection on the same file
 * that holds the write lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Persistence/SQLiteDatabase.h"
#include "TemporaryFolder.h"

namespace tesselwick {
namespace {

using Value = SQLiteDatabase::Value;

// The order of the members matters: `path` needs `folder`, and `db` needs `path`. They are
// destroyed in reverse, so the connection closes before the folder object goes.
class SQLiteDatabaseTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::string path = folder.file("test.sqlite");
    SQLiteDatabase db{path};
};

TEST_F(SQLiteDatabaseTest, OpensInWALWithForeignKeysAndVersionZero) {
    EXPECT_EQ(db.query("PRAGMA journal_mode"), (std::vector<SQLiteDatabase::Row>{{Value::text("wal")}}));
    // SQLite keeps this setting for each connection, not in the file, so it has to be switched on
    // at every open.
    EXPECT_EQ(db.query("PRAGMA foreign_keys"), (std::vector<SQLiteDatabase::Row>{{Value::integer(1)}}));
    EXPECT_EQ(db.query("PRAGMA user_version"), (std::vector<SQLiteDatabase::Row>{{Value::integer(0)}}));
}

TEST_F(SQLiteDatabaseTest, RoundTripsEveryKindOfValue) {
    // The column has no declared type, so SQLite keeps each value in the kind it was bound as and
    // converts nothing.
    db.execute("CREATE TABLE t (v)");
    // The integer is -(2^53 + 1), which a double cannot hold: passing through one would give
    // -9007199254740992. The first blob starts with a zero byte, so its length is given
    // explicitly.
    std::vector<Value> values = {
        Value::text("héllo"), Value::integer(-9007199254740993), Value::real(0.1),
        Value::blob(std::string("\0\x01\xff", 3)), Value::blob(""), Value::null(),
    };
    for (const Value& value : values) {
        // An INSERT yields no rows, so query() returns an empty list for it.
        EXPECT_TRUE(db.query("INSERT INTO t (v) VALUES (?)", {value}).empty());
    }
    auto rows = db.query("SELECT v FROM t ORDER BY rowid");
    ASSERT_EQ(rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(rows[i][0], values[i]) << i;
    // An empty blob stays a blob rather than turning into NULL.
    EXPECT_NE(rows[4][0].asBlob(), nullptr);
    // Only the value bound as null counts here; the empty blob must not add a second.
    EXPECT_EQ(db.query("SELECT count(*) FROM t WHERE v IS NULL")[0][0], Value::integer(1));
}

TEST_F(SQLiteDatabaseTest, RowsReadInPlaceGiveBlobsOnlyForBlobs) {
    db.execute("CREATE TABLE t (v)");
    const std::vector<Value> values = {Value::blob(std::string("\0\x01\xff", 3)), Value::blob(""), Value::text("abc"),
                                       Value::integer(7), Value::null()};
    for (const Value& value : values) db.execute("INSERT INTO t (v) VALUES (?)", {value});
    const std::string sql = "SELECT v FROM t WHERE rowid > ? ORDER BY rowid";

    std::vector<std::optional<std::string>> blobs;
    std::vector<Value> read;
    // The blob is a view into the current row, so it is copied into a string before the callback
    // returns.
    db.forEachRow(sql, {Value::integer(0)}, [&](const SQLiteDatabase::RowView& row) {
        ASSERT_EQ(row.columnCount(), 1);
        std::optional<std::string_view> blob = row.blob(0);
        blobs.push_back(blob ? std::optional<std::string>(*blob) : std::nullopt);
        read.push_back(row.value(0));
    });
    // An empty blob gives an empty string, while text, integer and NULL give nothing at all. The
    // text "abc" is not passed off as a blob.
    EXPECT_EQ(blobs, (std::vector<std::optional<std::string>>{std::string("\0\x01\xff", 3), std::string(),
                                                              std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(read, values);

    // A throw from the callback ends the statement; it runs again from the start.
    int seen = 0;
    EXPECT_THROW(db.forEachRow(sql, {Value::integer(0)},
                               [&](const SQLiteDatabase::RowView&) {
                                   if (++seen == 2) throw std::runtime_error("stop");
                               }),
                 std::runtime_error);
    // The same SQL runs again with a new value: rowids above 3 are 4 and 5, hence two rows. The
    // insert after it shows that the broken-off read no longer stands in the way of a write.
    EXPECT_EQ(db.query(sql, {Value::integer(3)}).size(), 2u);
    db.execute("INSERT INTO t (v) VALUES (1)");
}

// Stopping early ends the statement: the next run starts from the first row.
TEST_F(SQLiteDatabaseTest, RowsReadWhileACallbackAgreesStopWhenItDeclines) {
    db.execute("CREATE TABLE t (v INTEGER)");
    for (int v = 1; v <= 5; ++v) db.execute("INSERT INTO t (v) VALUES (?)", {Value::integer(v)});
    const std::string sql = "SELECT v FROM t WHERE v >= ? ORDER BY v";
    // The callback notes a row before it decides, so the row it stops at is included in `seen`.
    // The result is false when the callback declined and true when the rows ran out.
    auto readUntil = [&](std::int64_t stopAt, std::vector<std::int64_t>& seen) {
        return db.forEachRowWhile(sql, {Value::integer(1)}, [&](const SQLiteDatabase::RowView& row) {
            seen.push_back(row.integer(0));
            return row.integer(0) != stopAt;
        });
    };
    std::vector<std::int64_t> seen;
    EXPECT_FALSE(readUntil(2, seen));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
    seen.clear();
    // No row holds 0, so the callback never declines and all five rows are read.
    EXPECT_TRUE(readUntil(0, seen));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
    seen.clear();
    // Declining on the very last row still counts as stopping, so the result is false although all
    // five rows were seen.
    EXPECT_FALSE(readUntil(5, seen));
    EXPECT_EQ(seen.size(), 5u);
    // The connection is free again: a write goes through.
    db.execute("DELETE FROM t");
    EXPECT_TRUE(db.query(sql, {Value::integer(1)}).empty());
}

TEST(SQLiteValueTest, ReadAccessorsConvertOnlyIntegerToReal) {
    EXPECT_EQ(Value::integer(3).asReal(), 3.0);
    // Even a whole real such as 3.0 gives no integer. Number accessors answer a wrong kind with an
    // empty optional, text and blob accessors with a null pointer.
    EXPECT_EQ(Value::real(3.0).asInteger(), std::nullopt);
    EXPECT_EQ(Value::text("3").asInteger(), std::nullopt);
    EXPECT_EQ(Value::blob("x").asText(), nullptr);
    EXPECT_EQ(Value::text("x").asBlob(), nullptr);
    EXPECT_TRUE(Value().isNull());
}

TEST_F(SQLiteDatabaseTest, RunsOnlyTheFirstStatementOfAText) {
    // The second statement is ignored without an error, so a caller with several statements has to
    // run them one by one.
    db.execute("CREATE TABLE a (x); CREATE TABLE b (x)");
    auto tables = db.query("SELECT name FROM sqlite_master WHERE type = 'table'");
    EXPECT_EQ(tables, (std::vector<SQLiteDatabase::Row>{{Value::text("a")}}));
}

TEST_F(SQLiteDatabaseTest, FailuresCarrySQLitesMessageAndLeaveTheConnectionUsable) {
    try {
        db.query("SELEC 1");
        FAIL() << "expected an error";
    } catch (const SQLiteError& error) {
        // what() carries the "SQLite: " prefix and message() does not, so code that compares
        // SQLite's own wording uses message().
        EXPECT_EQ(std::string(error.what()), "SQLite: " + error.message());
        EXPECT_NE(error.message().find("syntax error"), std::string::npos) << error.message();
    }
    db.execute("CREATE TABLE t (x INTEGER NOT NULL)");
    // This failure comes while the statement runs, the earlier one while it was being parsed. The
    // connection must work after both.
    EXPECT_THROW(db.execute("INSERT INTO t VALUES (?)", {Value::null()}), SQLiteError);
    EXPECT_EQ(db.query("SELECT 1")[0][0], Value::integer(1));
}

TEST_F(SQLiteDatabaseTest, TransactionCommitsOrLeavesNoTrace) {
    db.execute("CREATE TABLE t (x)");
    db.transaction([&] { db.execute("INSERT INTO t VALUES (1)"); });
    // A type of its own shows that the body's exception reaches the caller as it was thrown, not
    // wrapped in an SQLiteError.
    struct BodyError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    EXPECT_THROW(db.transaction([&] {
        db.execute("INSERT INTO t VALUES (2)");
        throw BodyError("stop");
    }),
                 BodyError);
    EXPECT_EQ(db.query("SELECT x FROM t"), (std::vector<SQLiteDatabase::Row>{{Value::integer(1)}}));
    // The connection is out of the transaction again.
    db.transaction([&] { db.execute("INSERT INTO t VALUES (3)"); });
    // Rows 1 and 3 remain; row 2 was rolled back.
    EXPECT_EQ(db.query("SELECT count(*) FROM t")[0][0], Value::integer(2));
}

// A transaction given a larger page cache has it until it ends, and leaves the
// setting as it found it (in pages or in KiB), whether it commits or throws.
TEST_F(SQLiteDatabaseTest, TransactionWithALargerCacheSetsTheCacheBack) {
    struct Case {
        std::int64_t before;  // cache_size setting: pages when positive, KiB when negative
        std::int64_t inside;  // the setting seen by the body
    };
    // The transactions ask for 8000 KiB. 500 pages of 4 KiB are 2,000 KiB, so that setting is
    // raised; 3000 pages are 12,000 KiB, so that one is left alone.
    const Case cases[] = {
        {-2000, -8000},      // SQLite's default, raised
        {500, -8000},        // 500 pages of 4 KiB, raised
        {-100000, -100000},  // already larger: left alone
        {3000, 3000},        // 3000 pages of 4 KiB, already larger
    };
    db.execute("CREATE TABLE t (x)");
    for (const Case& c : cases) {
        for (bool fails : {false, true}) {
            SCOPED_TRACE(std::to_string(c.before) + (fails ? " failing" : " committing"));
            db.execute("PRAGMA cache_size = " + std::to_string(c.before));
            std::int64_t seen = 0;
            auto body = [&] {
                db.execute("INSERT INTO t VALUES (1)");
                // Read on the same connection from within the body, since cache_size belongs to a
                // connection.
                seen = *db.query("PRAGMA cache_size")[0][0].asInteger();
                if (fails) throw std::runtime_error("stop");
            };
            if (fails) {
                EXPECT_THROW(db.transaction(body, 8000), std::runtime_error);
            } else {
                db.transaction(body, 8000);
            }
            EXPECT_EQ(seen, c.inside);
            EXPECT_EQ(db.query("PRAGMA cache_size")[0][0], Value::integer(c.before));
        }
    }
    // Only the committed rows are kept.
    EXPECT_EQ(db.query("SELECT count(*) FROM t")[0][0], Value::integer(4));
}

TEST_F(SQLiteDatabaseTest, AnotherThreadWaitsForAnOpenTransaction) {
    db.execute("CREATE TABLE t (x)");
    std::atomic<bool> inside{false};
    std::atomic<bool> committed{false};
    // The flag `inside` goes up before the pause, so the main thread issues its query while the
    // transaction is open. Were the query let in early, it would find `committed` still false and
    // count 0 rows.
    std::thread writer([&] {
        db.transaction([&] {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            db.execute("INSERT INTO t VALUES (1)");
            committed = true;
        });
    });
    while (!inside) std::this_thread::yield();
    // This statement cannot run until the transaction above has committed.
    auto rows = db.query("SELECT count(*) FROM t");
    // These are EXPECT and not ASSERT checks because an early return would destroy a thread that
    // is still joinable, which ends the program.
    EXPECT_TRUE(committed);
    EXPECT_EQ(rows[0][0], Value::integer(1));
    writer.join();
}

TEST(SQLiteDatabaseOpenTest, FolderThatDoesNotExistFailsWithSQLitesMessage) {
    testing::TemporaryFolder folder;
    try {
        // SQLite creates a missing database file but not the folder it should lie in.
        SQLiteDatabase db(folder.file("missing/test.sqlite"));
        FAIL() << "expected an error";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.message(), "unable to open database file");
    }
}

// A second connection briefly holding the write lock (another process, a
// checkpoint) delays a write instead of failing it.
TEST_F(SQLiteDatabaseTest, BriefLockByAnotherConnectionIsWaitedOut) {
    db.execute("CREATE TABLE t (x)");
    SQLiteDatabase other(path);
    // BEGIN IMMEDIATE takes the write lock at once, before anything is written.
    other.execute("BEGIN IMMEDIATE");
    // The release needs a thread of its own because the main thread is blocked in its transaction
    // meanwhile. The connection has to be willing to wait longer than these 100 ms.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.execute("COMMIT");
    });
    EXPECT_NO_THROW(db.transaction([&] { db.execute("INSERT INTO t VALUES (1)"); }));
    releaser.join();
    EXPECT_EQ(db.query("SELECT count(*) FROM t")[0][0], Value::integer(1));
}

TEST_F(SQLiteDatabaseTest, LockHeldBeyondTheTimeoutFailsAsLocked) {
    db.execute("CREATE TABLE t (x)");
    SQLiteDatabase other(path);
    other.execute("BEGIN IMMEDIATE");
    try {
        // Nobody releases the lock here, so this call waits out the connection's whole timeout
        // before it throws, and the test takes at least that long.
        db.execute("INSERT INTO t VALUES (1)");
        FAIL() << "expected an error";
    } catch (const SQLiteError& error) {
        EXPECT_STREQ(error.what(), "SQLite: database is locked");
    }
    other.execute("ROLLBACK");
}

}  // namespace
}  // namespace tesselwick
