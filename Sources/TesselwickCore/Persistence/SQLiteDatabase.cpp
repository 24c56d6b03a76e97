/*
 * Runs SQL on one SQLite connection, keeping compiled statements by their text for reuse. query,
 * execute and both forEachRow calls end in step, which takes the lock, checks and binds the
 * parameters, and hands each row to a callback. Transactions hold the same recursive lock around
 * their body, so the body's own calls enter it again while other threads wait. Failures reported
 * by opening, compiling or stepping are thrown as SQLiteError with the primary result code.
 */
#include "Persistence/SQLiteDatabase.h"

#include <sqlite3.h>

#include <climits>
#include <string>

namespace tesselwick {

namespace {

// Leaves a kept statement ready for its next use, its bindings released.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        // Runs on each way out of step, whether finished, stopped early or thrown. A reset keeps
        // the bindings, so they are cleared as well; otherwise the kept statement would point into
        // parameters that are gone.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

// The values outlive the statement's use (StatementUse clears the bindings
// before query returns), so SQLite need not copy them.
void bind(sqlite3_stmt* statement, int position, const SQLiteValue& value) {
    if (const std::string* text = value.asText()) {
        sqlite3_bind_text(statement, position, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else if (value.isInteger()) {
        sqlite3_bind_int64(statement, position, *value.asInteger());
    } else if (value.isReal()) {
        sqlite3_bind_double(statement, position, *value.asReal());
    } else if (const std::string* bytes = value.asBlob()) {
        // A zero-length blob stays a blob: SQLite binds NULL for a null pointer.
        static const char kEmpty = 0;
        const char* data = bytes->empty() ? &kEmpty : bytes->data();
        sqlite3_bind_blob(statement, position, data, static_cast<int>(bytes->size()), SQLITE_STATIC);
    } else {
        sqlite3_bind_null(statement, position);
    }
}

// SQLite binds with 32-bit lengths; larger values are refused up front.
void checkBindable(const std::vector<SQLiteValue>& parameters) {
    for (const SQLiteValue& value : parameters) {
        // Numbers and null give a null pointer here and pass unchecked.
        const std::string* bytes = value.isText() ? value.asText() : value.asBlob();
        // A length of 2147483647 bytes passes and one more is refused, so the casts to int in bind
        // cannot overflow.
        if (bytes && bytes->size() > static_cast<std::size_t>(INT_MAX)) {
            throw SQLiteError("string or blob too big");
        }
    }
}

}  // namespace

SQLiteDatabase::SQLiteDatabase(const std::string& path) {
    sqlite3* handle = nullptr;
    // lock_ serializes every call, so SQLite need not take a mutex of its own on each one.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed; both message and code are read before that.
        std::string message = handle ? sqlite3_errmsg(handle) : "open failed";
        const int code = handle ? sqlite3_errcode(handle) : SQLITE_CANTOPEN;
        sqlite3_close(handle);
        // The low byte of an extended code is its primary code: 526 (SQLITE_CANTOPEN_ISDIR)
        // becomes 14 (SQLITE_CANTOPEN).
        throw SQLiteError(message, code & 0xff);
    }
    db_ = handle;
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
        execute("PRAGMA journal_mode = WAL");
        // SQLite keeps this setting per connection, not in the file, and ON DELETE CASCADE does
        // nothing without it.
        execute("PRAGMA foreign_keys = ON");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is released here.
        close();
        throw;
    }
}

SQLiteDatabase::~SQLiteDatabase() { close(); }

void SQLiteDatabase::close() {
    // Must come first: sqlite3_close refuses to close a connection that still has unfinalized
    // statements.
    finalizeStatements();
    sqlite3_close(db_);
}

void SQLiteDatabase::fail() const { throw SQLiteError(sqlite3_errmsg(db_), sqlite3_errcode(db_) & 0xff); }

void SQLiteDatabase::finalizeStatements() {
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
}

// The text must match exactly to be found. Once 32 statements are kept, the next new text empties
// the whole cache, so a pointer from here is good only until a later call.
sqlite3_stmt* SQLiteDatabase::prepared(std::string_view sql) {
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    // No statement is running here: query never calls itself.
    if (statements_.size() >= kMaxCachedStatements) finalizeStatements();
    sqlite3_stmt* compiled = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &compiled, nullptr) != SQLITE_OK) fail();
    if (compiled) statements_.emplace(sql, compiled);
    return compiled;
}

int SQLiteDatabase::RowView::columnCount() const { return sqlite3_column_count(statement_); }

SQLiteValue SQLiteDatabase::RowView::value(int column) const {
    // The type is read before the value, because SQLite leaves it undefined once a column has been
    // converted.
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return SQLiteValue::integer(sqlite3_column_int64(statement_, column));
        case SQLITE_FLOAT:
            return SQLiteValue::real(sqlite3_column_double(statement_, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
            // The length comes from SQLite, not from a terminator, so text with a zero byte inside
            // is kept whole.
            return SQLiteValue::text(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))));
        }
        case SQLITE_BLOB: {
            std::string_view bytes = *blob(column);
            return SQLiteValue::blob(std::string(bytes));
        }
        default:
            return SQLiteValue::null();
    }
}

std::int64_t SQLiteDatabase::RowView::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<std::string_view> SQLiteDatabase::RowView::blob(int column) const {
    if (sqlite3_column_type(statement_, column) != SQLITE_BLOB) return std::nullopt;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    int count = sqlite3_column_bytes(statement_, column);
    // SQLite returns a null pointer for an empty blob; an empty view keeps it distinct from a
    // column that is no blob.
    if (count <= 0) return std::string_view();
    return std::string_view(bytes, static_cast<std::size_t>(count));
}

template <typename Each>
bool SQLiteDatabase::step(std::string_view sql, const std::vector<Value>& parameters, Each each) {
    // Covers the cache lookup too, since another thread's prepared() could finalize the statement
    // found.
    std::lock_guard guard(lock_);
    checkBindable(parameters);
    sqlite3_stmt* compiled = prepared(sql);
    // Whitespace or a comment alone compiles to no statement: nothing to run.
    if (!compiled) return true;
    StatementUse use(compiled);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, so parameters[0] goes to ?1.
        bind(compiled, static_cast<int>(i + 1), parameters[i]);
    }
    // Reads whichever row the statement is on, so one view serves the whole loop.
    const RowView row(compiled);
    int result;
    while ((result = sqlite3_step(compiled)) == SQLITE_ROW) {
        if (!each(row)) return false;
    }
    // The error copies SQLite's message before unwinding resets the statement.
    if (result != SQLITE_DONE) fail();
    return true;
}

void SQLiteDatabase::forEachRow(std::string_view sql, const std::vector<Value>& parameters,
                                const std::function<void(const RowView&)>& each) {
    step(sql, parameters, [&](const RowView& row) {
        each(row);
        return true;
    });
}

bool SQLiteDatabase::forEachRowWhile(std::string_view sql, const std::vector<Value>& parameters,
                                     const std::function<bool(const RowView&)>& each) {
    return step(sql, parameters, each);
}

std::vector<SQLiteDatabase::Row> SQLiteDatabase::query(std::string_view sql, const std::vector<Value>& parameters) {
    std::vector<Row> rows;
    forEachRow(sql, parameters, [&](const RowView& view) {
        Row row;
        int count = view.columnCount();
        row.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) row.push_back(view.value(i));
        rows.push_back(std::move(row));
    });
    return rows;
}

void SQLiteDatabase::execute(std::string_view sql, const std::vector<Value>& parameters) { query(sql, parameters); }

void SQLiteDatabase::transaction(const std::function<void()>& body) {
    std::lock_guard guard(lock_);
    // IMMEDIATE takes the write lock now, so any waiting happens before the body runs. It stands
    // outside the try: if it fails, as it does inside an open transaction, nothing was begun here
    // to roll back.
    execute("BEGIN IMMEDIATE");
    auto rollback = [this] {
        try {
            execute("ROLLBACK");
        } catch (const SQLiteError&) {
            // The transaction may already be gone; the first error is what matters.
        }
    };
    try {
        body();
    } catch (...) {
        rollback();
        throw;
    }
    try {
        execute("COMMIT");
    } catch (...) {
        // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN would then
        // fail.
        rollback();
        throw;
    }
}

// Takes no lock itself; the calling transaction holds it.
void SQLiteDatabase::executeOnce(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

std::int64_t SQLiteDatabase::kibibytes(std::int64_t cacheSize) {
    if (cacheSize <= 0) return -cacheSize;  // a negative size is in KiB, a positive one in pages
    // With 4096-byte pages, 2000 pages give 8000 KiB, while a setting of -2000 gives 2000 KiB
    // above.
    return cacheSize * query("PRAGMA page_size").at(0).at(0).asInteger().value_or(0) / 1024;
}

void SQLiteDatabase::transaction(const std::function<void()>& body, std::int64_t cacheKibibytes) {
    std::lock_guard guard(lock_);
    std::int64_t kept = query("PRAGMA cache_size").at(0).at(0).asInteger().value_or(0);
    // The cache is only ever raised: a setting that is already large enough stays as it is.
    if (cacheKibibytes <= kibibytes(kept)) return transaction(body);
    const std::string restore = "PRAGMA cache_size = " + std::to_string(kept);
    executeOnce("PRAGMA cache_size = -" + std::to_string(cacheKibibytes));
    try {
        transaction(body);
    } catch (...) {
        executeOnce(restore);
        throw;
    }
    // Shrinking the cache again releases the pages the batch used.
    executeOnce(restore);
}

}  // namespace tesselwick
