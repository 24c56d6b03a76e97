#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Foundation/TextHash.h"
#include "Persistence/SQLiteError.h"
#include "Persistence/SQLiteValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tesselwick {

// The one connection to the board database and the only code that talks to
// SQLite. Any thread may call it: one recursive lock serializes every statement,
// and a transaction holds it from BEGIN to COMMIT.
class SQLiteDatabase {
public:
    using Value = SQLiteValue;
    using Row = std::vector<Value>;

    // How long a statement waits for another connection's lock before failing
    // with "database is locked"; enough to ride out a checkpoint or a reader.
    static constexpr int kBusyTimeoutMilliseconds = 1000;

    // Opens or creates the file, in write-ahead logging with foreign keys on.
    explicit SQLiteDatabase(const std::string& path);
    ~SQLiteDatabase();

    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // One row of a running statement, read in place.
    class RowView {
    public:
        int columnCount() const;
        Value value(int column) const;
        // The column as SQLite converts it to an integer (null reads as 0).
        std::int64_t integer(int column) const;
        // The column's bytes when it is a blob (an empty one included); they
        // stay valid only until the row's callback returns.
        std::optional<std::string_view> blob(int column) const;

    private:
        friend class SQLiteDatabase;
        explicit RowView(sqlite3_stmt* statement) : statement_(statement) {}
        sqlite3_stmt* statement_;
    };

    // Runs the first statement of `sql` with the parameters bound to ?1, ?2, …
    std::vector<Row> query(std::string_view sql, const std::vector<Value>& parameters = {});
    void execute(std::string_view sql, const std::vector<Value>& parameters = {});
    // As query, but each row goes to `each` as it is stepped, without copying
    // its columns: for reading many rows. `each` must not use the database.
    void forEachRow(std::string_view sql, const std::vector<Value>& parameters,
                    const std::function<void(const RowView&)>& each);
    // As forEachRow, until `each` returns false, which ends the statement:
    // true when every row was read.
    bool forEachRowWhile(std::string_view sql, const std::vector<Value>& parameters,
                         const std::function<bool(const RowView&)>& each);
    // Runs `body` inside BEGIN IMMEDIATE … COMMIT; a throw rolls back and rethrows.
    void transaction(const std::function<void()>& body);
    // As transaction, with SQLite's page cache allowed at least `cacheKibibytes`
    // until it ends, then set back, whether it commits or not.
    void transaction(const std::function<void()>& body, std::int64_t cacheKibibytes);

private:
    // Compiled statements are kept by their text: a save runs the same few
    // statements thousands of times. At most this many are kept.
    static constexpr std::size_t kMaxCachedStatements = 32;

    [[noreturn]] void fail() const;
    // For statements whose text changes from call to call, kept out of the cache.
    void executeOnce(const std::string& sql);
    // A cache_size setting in KiB.
    std::int64_t kibibytes(std::int64_t cacheSize);
    // The compiled first statement of `sql`, or nullptr when it holds none.
    sqlite3_stmt* prepared(std::string_view sql);
    // Steps `sql` while `each(row)` holds; false when it stopped early.
    template <typename Each>
    bool step(std::string_view sql, const std::vector<Value>& parameters, Each each);
    void finalizeStatements();
    void close();

    sqlite3* db_ = nullptr;
    std::recursive_mutex lock_;
    // Looked up by the caller's text as it stands, without a string of its own.
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
};

}  // namespace tesselwick
