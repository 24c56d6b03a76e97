#include "Platform/ContentIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "Foundation/SearchFolding.h"
#include "Foundation/XDGFolders.h"
#include "Persistence/SQLiteDatabase.h"

namespace tesselwick {

namespace {

constexpr std::int64_t kApplicationID = 0x54574358;  // "TWCX"
constexpr std::int64_t kSchemaVersion = 1;

constexpr const char* kSchema[] = {
    "CREATE TABLE files (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
    "modified INTEGER NOT NULL, has_text INTEGER NOT NULL)",
    // The text is folded before it is stored, so the tokenizer need not fold again.
    "CREATE VIRTUAL TABLE texts USING fts5(text, tokenize = 'trigram case_sensitive 1')",
};

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t scalarCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) count += isContinuationByte(c) ? 0 : 1;
    return count;
}

// At most `limit` bytes, never ending inside a character.
void cutAt(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    std::size_t end = limit;
    while (end > 0 && isContinuationByte(text[end])) --end;
    text.resize(end);
}

// An FTS5 string: the needle as one phrase, every character literal.
std::string phrase(const std::string& needle) {
    std::string quoted = "\"";
    for (char c : needle) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

enum class Failure { passing, damage, lasting };

Failure kindOf(int code) {
    switch (code) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Failure::damage;
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
        return Failure::lasting;
    default:  // busy, locked, a value too big: this call only
        return Failure::passing;
    }
}

}  // namespace

ContentIndex::Stamp ContentIndex::Stamp::of(const struct stat& status) {
    return {static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<ContentIndex::Stamp> ContentIndex::Stamp::of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return of(status);
}

std::string ContentIndex::defaultPath() { return (xdgCacheHome() / "Tesselwick" / "ContentIndex.sqlite").string(); }

ContentIndex::ContentIndex(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {}

ContentIndex::~ContentIndex() = default;

template <typename Body>
auto ContentIndex::guarded(const char* what, Body body) -> std::optional<decltype(body())> {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::optional<SQLiteError> failure;
        const SQLiteDatabase* failedOn = nullptr;
        {
            std::shared_lock shared(lock_);
            if (state_ == State::stopped) return std::nullopt;
            if (state_ == State::working) {
                try {
                    return body();
                } catch (const SQLiteError& error) {
                    failure = error;
                    failedOn = writer_.get();
                }
            }
        }
        std::unique_lock exclusive(lock_);
        if (!failure) {
            if (state_ == State::unopened) open();
            continue;
        }
        // Another thread may have mended or stopped it meanwhile.
        if (state_ != State::working || writer_.get() != failedOn) continue;
        switch (kindOf(failure->code())) {
        case Failure::passing:
            return std::nullopt;
        case Failure::lasting:
            stop(std::string("could not ") + what + ": " + failure->message());
            return std::nullopt;
        case Failure::damage:
            closeDatabases();
            setAside(failure->message());
            state_ = State::unopened;
            break;
        }
    }
    return std::nullopt;
}

bool ContentIndex::open() {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
    if (error) {
        stop("cannot make its folder: " + error.message());
        return false;
    }
    try {
        try {
            openDatabases();
        } catch (const SQLiteError& failure) {
            if (kindOf(failure.code()) != Failure::damage) throw;
            closeDatabases();
            setAside(failure.message());
            openDatabases();
        }
        state_ = State::working;
        return true;
    } catch (const SQLiteError& failure) {
        closeDatabases();
        stop("cannot open: " + failure.message());
        return false;
    }
}

void ContentIndex::openDatabases() {
    writer_ = std::make_unique<SQLiteDatabase>(path_);
    writer_->execute("PRAGMA synchronous = NORMAL");
    const std::int64_t application = writer_->query("PRAGMA application_id").at(0).at(0).asInteger().value_or(0);
    const std::int64_t version = writer_->query("PRAGMA user_version").at(0).at(0).asInteger().value_or(0);
    if (application == 0 && version == 0) {
        if (writer_->query("SELECT count(*) FROM sqlite_master").at(0).at(0).asInteger().value_or(0) != 0)
            throw SQLiteError("another program's database", SQLITE_NOTADB);
        writer_->transaction([&] {
            for (const char* statement : kSchema) writer_->execute(statement);
            writer_->execute("PRAGMA application_id = " + std::to_string(kApplicationID));
            writer_->execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        });
    } else if (application != kApplicationID || version != kSchemaVersion) {
        throw SQLiteError("another program's or version's database", SQLITE_NOTADB);
    }
    reader_ = std::make_unique<SQLiteDatabase>(path_);
}

void ContentIndex::closeDatabases() {
    reader_.reset();
    writer_.reset();
}

void ContentIndex::setAside(const std::string& reason) {
    std::error_code ignored;
    std::filesystem::rename(path_, path_ + ".damaged", ignored);
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ignored);
    if (log_) log_("content index " + path_ + " set aside (" + reason + "); it is built again");
}

void ContentIndex::stop(const std::string& reason) {
    closeDatabases();
    state_ = State::stopped;
    if (log_) log_("content index " + path_ + " stopped, " + reason + "; content search reads the files");
}

bool ContentIndex::isWorking() {
    return guarded("open", [] { return true; }).has_value();
}

std::optional<ContentIndex::Entry> ContentIndex::entry(const std::string& path) {
    auto found = guarded("read", [&] {
        std::lock_guard read(readLock_);
        std::optional<Entry> result;
        reader_->forEachRow("SELECT size, modified, has_text FROM files WHERE path = ?1",
                            {SQLiteValue::text(path)}, [&](const SQLiteDatabase::RowView& row) {
                                result = Entry{{row.integer(0), row.integer(1)}, row.integer(2) != 0};
                            });
        return result;
    });
    return found ? *found : std::nullopt;
}

void ContentIndex::store(const std::string& path, Stamp stamp, const std::optional<std::string>& text) {
    std::optional<std::string> folded;
    if (text) {
        folded = foldedForSearch(text->size() > kMaxTextBytes ? std::string_view(*text).substr(0, kMaxTextBytes)
                                                              : std::string_view(*text));
    }
    storeFolded(path, stamp, std::move(folded));
}

void ContentIndex::storeFolded(const std::string& path, Stamp stamp, std::optional<std::string> folded) {
    if (folded) cutAt(*folded, kMaxTextBytes);
    guarded("store", [&] {
        writer_->transaction([&] {
            const auto rows = writer_->query(
                "INSERT INTO files (path, size, modified, has_text) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (path) DO UPDATE SET size = excluded.size, modified = excluded.modified, "
                "has_text = excluded.has_text RETURNING id",
                {SQLiteValue::text(path), SQLiteValue::integer(stamp.size), SQLiteValue::integer(stamp.modified),
                 SQLiteValue::integer(folded ? 1 : 0)});
            const SQLiteValue id = rows.at(0).at(0);
            writer_->execute("DELETE FROM texts WHERE rowid = ?1", {id});
            if (folded) writer_->execute("INSERT INTO texts (rowid, text) VALUES (?1, ?2)", {id, SQLiteValue::text(*folded)});
        });
        return true;
    });
}

void ContentIndex::remove(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    guarded("remove", [&] {
        writer_->transaction([&] {
            for (const std::string& path : paths) {
                const SQLiteValue value = SQLiteValue::text(path);
                writer_->execute("DELETE FROM texts WHERE rowid = (SELECT id FROM files WHERE path = ?1)", {value});
                writer_->execute("DELETE FROM files WHERE path = ?1", {value});
            }
        });
        return true;
    });
}

std::optional<ContentIndex::Lookup> ContentIndex::lookup(const std::string& needle,
                                                          const std::vector<std::string>& folders) {
    return guarded("search", [&] {
        std::lock_guard read(readLock_);
        Lookup result;
        reader_->execute("BEGIN");
        try {
            for (const std::string& folder : folders) {
                std::string prefix = folder.ends_with('/') ? folder : folder + "/";
                std::string past = prefix;
                past.back() = '/' + 1;
                reader_->forEachRow("SELECT path, size, modified, has_text FROM files WHERE path >= ?1 AND path < ?2",
                                    {SQLiteValue::text(prefix), SQLiteValue::text(past)},
                                    [&](const SQLiteDatabase::RowView& row) {
                                        result.entries[*row.value(0).asText()] =
                                            Entry{{row.integer(1), row.integer(2)}, row.integer(3) != 0};
                                    });
            }
            // Trigrams find three characters or more; a shorter needle reads the stored text.
            const bool trigrams = scalarCount(needle) >= 3;
            reader_->forEachRow(trigrams ? "SELECT files.path FROM texts JOIN files ON files.id = texts.rowid "
                                           "WHERE texts MATCH ?1"
                                         : "SELECT files.path FROM texts JOIN files ON files.id = texts.rowid "
                                           "WHERE instr(texts.text, ?1) > 0",
                                {SQLiteValue::text(trigrams ? phrase(needle) : needle)},
                                [&](const SQLiteDatabase::RowView& row) {
                                    result.matching.insert(*row.value(0).asText());
                                });
            reader_->execute("COMMIT");
        } catch (...) {
            try {
                reader_->execute("ROLLBACK");
            } catch (const SQLiteError&) {
            }
            throw;
        }
        return result;
    });
}

std::optional<std::vector<ContentIndex::Hit>> ContentIndex::find(const std::string& needle,
                                                                 const std::vector<std::string>& folders,
                                                                 const CancelFlag& flag) {
    auto known = lookup(needle, folders);
    if (!known || flag.isCancelled()) return std::nullopt;
    std::vector<Hit> hits;
    for (const std::string& path : known->matching) {
        if (auto entry = known->entries.find(path); entry != known->entries.end())
            hits.push_back({path, entry->second.stamp});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.path < b.path; });
    return hits;
}

}  // namespace tesselwick
