#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

    // Runs the first statement of `sql` with the parameters bound to ?1, ?2, …
    std::vector<Row> query(const std::string& sql, const std::vector<Value>& parameters = {});
    void execute(const std::string& sql, const std::vector<Value>& parameters = {});
    // Runs `body` inside BEGIN IMMEDIATE … COMMIT; a throw rolls back and rethrows.
    void transaction(const std::function<void()>& body);

private:
    // Compiled statements are kept by their text: a save runs the same few
    // statements thousands of times. At most this many are kept.
    static constexpr std::size_t kMaxCachedStatements = 32;

    [[noreturn]] void fail() const;
    // The compiled first statement of `sql`, or nullptr when it holds none.
    sqlite3_stmt* prepared(const std::string& sql);
    void finalizeStatements();
    void close();

    sqlite3* db_ = nullptr;
    std::recursive_mutex lock_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace tesselwick
