#include "Platform/ContentIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <span>

#include "Foundation/SearchFolding.h"
#include "Foundation/XDGFolders.h"
#include "Persistence/SQLiteDatabase.h"
#include "Platform/TrigramNeedle.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

namespace {

constexpr std::int64_t kApplicationID = 0x54574358;  // "TWCX"
constexpr std::int64_t kSchemaVersion = 2;
// Past this the log is cut back once a checkpoint has copied it into the index.
constexpr std::int64_t kJournalSizeLimit = 4 << 20;

constexpr const char* kSchema[] = {
    "CREATE TABLE files (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
    "modified INTEGER NOT NULL, changed INTEGER NOT NULL, inode INTEGER NOT NULL, device INTEGER NOT NULL, "
    "has_text INTEGER NOT NULL)",
    // The folded text, once, as bytes: NUL and all, it is what confirms a candidate.
    "CREATE TABLE texts (id INTEGER PRIMARY KEY, text BLOB NOT NULL)",
    // Which trigrams each text holds, no text and no positions: it only names candidates.
    // The text is folded before it is stored, so the tokenizer need not fold again.
    "CREATE VIRTUAL TABLE trigrams USING fts5(text, content = '', detail = none, "
    "tokenize = 'trigram case_sensitive 1')",
};

constexpr const char* kStampColumns = "files.size, files.modified, files.changed, files.inode, files.device";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// At most `limit` bytes, never ending inside a character.
void cutAt(std::string& text, std::size_t limit) {
    if (text.size() <= limit) return;
    std::size_t end = limit;
    while (end > 0 && isContinuationByte(text[end])) --end;
    text.resize(end);
}

ContentIndex::Stamp stampAt(const SQLiteDatabase::RowView& row, int first) {
    return {row.integer(first), row.integer(first + 1), row.integer(first + 2), row.integer(first + 3),
            row.integer(first + 4)};
}

std::string sql(const std::string& before, const std::string& after) { return before + kStampColumns + after; }

// The folders as path prefixes ending in '/', sorted, none inside another.
std::vector<std::string> prefixesOf(const std::vector<std::string>& folders) {
    std::vector<std::string> prefixes;
    for (const std::string& folder : folders) prefixes.push_back(folder.ends_with('/') ? folder : folder + "/");
    std::sort(prefixes.begin(), prefixes.end());
    std::vector<std::string> outermost;
    for (std::string& prefix : prefixes) {
        if (outermost.empty() || !prefix.starts_with(outermost.back())) outermost.push_back(std::move(prefix));
    }
    return outermost;
}

// The first path past every path under `prefix`.
std::string pastPrefix(const std::string& prefix) {
    std::string past = prefix;
    past.back() = '/' + 1;
    return past;
}

bool isUnder(const std::vector<std::string>& prefixes, const std::string& path) {
    auto after = std::upper_bound(prefixes.begin(), prefixes.end(), path);
    return after != prefixes.begin() && path.starts_with(*std::prev(after));
}

// Runs `body` in one read transaction, so all it reads is one version of the index.
template <typename Body>
auto reading(SQLiteDatabase& reader, Body body) -> decltype(body()) {
    reader.execute("BEGIN");
    try {
        auto result = body();
        reader.execute("COMMIT");
        return result;
    } catch (...) {
        try {
            reader.execute("ROLLBACK");
        } catch (const SQLiteError&) {
        }
        throw;
    }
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
        return Failure::lasting;
    default:  // out of memory, busy, locked, a value too big: this call only
        return Failure::passing;
    }
}

// One reader a core the app may use, so lookups run side by side.
std::size_t readerCount() { return std::clamp<std::size_t>(defaultConcurrency(), 2, 8); }

struct Candidate {
    std::int64_t id;
    ContentIndex::Hit hit;
};

// The files under the folders that may hold the needle, in byte order of their paths.
std::optional<std::vector<Candidate>> candidatesFor(SQLiteDatabase& reader, const TrigramNeedle& query,
                                                   const std::vector<std::string>& prefixes, const CancelFlag& flag) {
    std::vector<Candidate> candidates;
    auto keep = [&](const SQLiteDatabase::RowView& row) {
        if (flag.isCancelled()) return false;
        std::string path = *row.value(1).asText();
        if (isUnder(prefixes, path)) candidates.push_back({row.integer(0), {std::move(path), stampAt(row, 2)}});
        return true;
    };
    if (const std::optional<std::string>& match = query.matchExpression()) {
        // The trigrams name candidates anywhere; only those under the folders are kept.
        if (!reader.forEachRowWhile(sql("SELECT files.id, files.path, ",
                                         " FROM trigrams CROSS JOIN files ON files.id = trigrams.rowid "
                                         "WHERE trigrams MATCH ?1"),
                                    {SQLiteValue::text(*match)}, keep))
            return std::nullopt;
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.hit.path < b.hit.path; });
        return candidates;
    }
    // Too short for trigrams: every file under the folders that gave text.
    for (const std::string& prefix : prefixes) {
        if (!reader.forEachRowWhile(sql("SELECT files.id, files.path, ",
                                         " FROM files WHERE files.path >= ?1 AND files.path < ?2 "
                                         "AND files.has_text ORDER BY files.path"),
                                    {SQLiteValue::text(prefix), SQLiteValue::text(pastPrefix(prefix))}, keep))
            return std::nullopt;
    }
    return candidates;
}

}  // namespace

ContentIndex::Stamp ContentIndex::Stamp::of(const struct stat& status) {
    auto nanoseconds = [](const struct timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
            static_cast<std::int64_t>(status.st_ino), static_cast<std::int64_t>(status.st_dev)};
}

std::optional<ContentIndex::Stamp> ContentIndex::Stamp::of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return of(status);
}

std::string ContentIndex::defaultPath() { return (xdgCacheHome() / "Tesselwick" / "ContentIndex.sqlite").string(); }

ContentIndex::ContentIndex(std::string path, Log log)
    : path_(std::move(path)),
      log_(std::move(log)),
      readers_(path_, readerCount()),
      stores_([this](const std::vector<const GroupCommit::Write*>& batch) { commitStores(batch); }) {}

ContentIndex::~ContentIndex() { close(); }

template <typename Body>
auto ContentIndex::guarded(const char* what, Body body) -> std::optional<decltype(body())> {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::optional<SQLiteError> failure;
        const SQLiteDatabase* failedOn = nullptr;
        {
            std::shared_lock shared(lock_);
            if (state_ == State::stopped || state_ == State::closed) return std::nullopt;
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
    auto identity = [&] {
        return std::pair(writer_->query("PRAGMA application_id").at(0).at(0).asInteger().value_or(0),
                         writer_->query("PRAGMA user_version").at(0).at(0).asInteger().value_or(0));
    };
    writer_ = std::make_unique<SQLiteDatabase>(path_);
    auto [application, version] = identity();
    if (application == kApplicationID && version > 0 && version < kSchemaVersion) {
        replaceOlder();
        writer_ = std::make_unique<SQLiteDatabase>(path_);
        std::tie(application, version) = identity();
    }
    writer_->execute("PRAGMA synchronous = NORMAL");
    writer_->execute("PRAGMA journal_size_limit = " + std::to_string(kJournalSizeLimit));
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
    } else {
        // SQLite's own check passes a trigram index with damaged blocks; FTS5's does not.
        writer_->execute("INSERT INTO trigrams (trigrams) VALUES ('integrity-check')");
    }
}

void ContentIndex::closeDatabases() {
    readers_.clear();
    writer_.reset();
}

// An older version's index holds nothing the new one could not read again.
void ContentIndex::replaceOlder() {
    writer_.reset();
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ignored);
    if (log_) log_("content index " + path_ + " was an older version's; it is built again");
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

void ContentIndex::close() {
    std::unique_lock exclusive(lock_);
    if (state_ == State::working) {
        try {
            readers_.clear();
            writer_->execute("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const SQLiteError&) {
            // Closing the last connection checkpoints too, when it can.
        }
    }
    closeDatabases();
    state_ = State::closed;
}

bool ContentIndex::isWorking() {
    return guarded("open", [] { return true; }).has_value();
}

std::optional<ContentIndex::Entry> ContentIndex::entry(const std::string& path) {
    auto found = guarded("read", [&] {
        return readers_.with([&](SQLiteDatabase& reader) {
            std::optional<Entry> result;
            reader.forEachRow(sql("SELECT ", ", files.has_text FROM files WHERE path = ?1"), {SQLiteValue::text(path)},
                              [&](const SQLiteDatabase::RowView& row) { result = Entry{stampAt(row, 0), row.integer(5) != 0}; });
            return result;
        });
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
    stores_.run([&] { storeOne(path, stamp, folded); });
}

// A batch in one transaction; when that fails, each store in its own, so
// that one file's failure (a text too big for memory) costs that file only.
void ContentIndex::commitStores(const std::vector<const GroupCommit::Write*>& batch) {
    auto together = [&](std::span<const GroupCommit::Write* const> writes) {
        return guarded("store", [&] {
                   writer_->transaction([&] {
                       for (const GroupCommit::Write* write : writes) (*write)();
                   });
                   return true;
               })
            .has_value();
    };
    if (together(batch) || batch.size() == 1) return;
    for (const GroupCommit::Write* write : batch) together({&write, 1});
}

// Run inside a transaction, perhaps more than once: it leaves `folded` as it found it.
void ContentIndex::storeOne(const std::string& path, Stamp stamp, const std::optional<std::string>& folded) {
    const SQLiteValue id = writer_
                               ->query("INSERT INTO files (path, size, modified, changed, inode, device, has_text) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                                       "ON CONFLICT (path) DO UPDATE SET size = excluded.size, modified = excluded.modified, "
                                       "changed = excluded.changed, inode = excluded.inode, device = excluded.device, "
                                       "has_text = excluded.has_text RETURNING id",
                                       {SQLiteValue::text(path), SQLiteValue::integer(stamp.size),
                                        SQLiteValue::integer(stamp.modified), SQLiteValue::integer(stamp.changed),
                                        SQLiteValue::integer(stamp.inode), SQLiteValue::integer(stamp.device),
                                        SQLiteValue::integer(folded ? 1 : 0)})
                               .at(0)
                               .at(0);
    const auto kept = writer_->query("SELECT text FROM texts WHERE id = ?1", {id});
    // A new stamp on the same text (a touch, a chmod) leaves the trigrams alone.
    if (folded && !kept.empty() && kept[0][0].asBlob() && *kept[0][0].asBlob() == *folded) return;
    forget(*id.asInteger());
    if (!folded) return;
    writer_->execute("INSERT INTO trigrams (rowid, text) VALUES (?1, ?2)",
                     {id, SQLiteValue::text(TrigramNeedle::indexable(*folded))});
    writer_->execute("INSERT INTO texts (id, text) VALUES (?1, ?2)", {id, SQLiteValue::blob(*folded)});
}

// Drops a file's text and its trigrams; a contentless index is told the text it drops.
void ContentIndex::forget(std::int64_t id) {
    const SQLiteValue key = SQLiteValue::integer(id);
    const auto kept = writer_->query("SELECT text FROM texts WHERE id = ?1", {key});
    if (kept.empty()) return;
    const std::string* text = kept[0][0].asBlob();
    writer_->execute("INSERT INTO trigrams (trigrams, rowid, text) VALUES ('delete', ?1, ?2)",
                     {key, SQLiteValue::text(TrigramNeedle::indexable(text ? *text : std::string()))});
    writer_->execute("DELETE FROM texts WHERE id = ?1", {key});
}

void ContentIndex::remove(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    guarded("remove", [&] {
        writer_->transaction([&] {
            for (const std::string& path : paths) {
                const auto found = writer_->query("SELECT id FROM files WHERE path = ?1", {SQLiteValue::text(path)});
                if (found.empty()) continue;
                forget(*found[0][0].asInteger());
                writer_->execute("DELETE FROM files WHERE id = ?1", {found[0][0]});
            }
        });
        return true;
    });
}

std::optional<std::vector<ContentIndex::Hit>> ContentIndex::findIn(SQLiteDatabase& reader, const std::string& needle,
                                                                   const std::vector<std::string>& prefixes,
                                                                   const CancelFlag& flag, const Order& order,
                                                                   std::size_t limit) {
    std::vector<Hit> hits;
    // No kept text is longer; such a needle is in none.
    if (needle.size() > kMaxTextBytes) return hits;
    const TrigramNeedle query(needle);
    std::optional<std::vector<Candidate>> candidates = candidatesFor(reader, query, prefixes, flag);
    if (!candidates) return std::nullopt;
    std::vector<std::string_view> paths;
    paths.reserve(candidates->size());
    for (const Candidate& candidate : *candidates) paths.push_back(candidate.hit.path);
    std::vector<std::size_t> wanted;
    if (order) {
        wanted = order(paths);
    } else {
        wanted.resize(paths.size());
        std::iota(wanted.begin(), wanted.end(), 0);
    }
    // A common word names most of the board: only the texts up to the last hit answered are read.
    for (const std::size_t index : wanted) {
        if (hits.size() == limit) break;
        if (flag.isCancelled()) return std::nullopt;
        Candidate& candidate = (*candidates)[index];
        bool holds = false;
        reader.forEachRow("SELECT text FROM texts WHERE id = ?1", {SQLiteValue::integer(candidate.id)},
                          [&](const SQLiteDatabase::RowView& row) { holds = query.isIn(row.blob(0).value_or("")); });
        if (holds) hits.push_back(std::move(candidate.hit));
    }
    return hits;
}

std::optional<std::vector<ContentIndex::Hit>> ContentIndex::find(const std::string& needle,
                                                                 const std::vector<std::string>& folders,
                                                                 const CancelFlag& flag, const Order& order,
                                                                 std::size_t limit) {
    const std::vector<std::string> prefixes = prefixesOf(folders);
    auto found = guarded("search", [&] {
        return readers_.with([&](SQLiteDatabase& reader) {
            return reading(reader, [&] { return findIn(reader, needle, prefixes, flag, order, limit); });
        });
    });
    return found ? *found : std::nullopt;
}

std::optional<bool> ContentIndex::holdsAnyUnder(const std::vector<std::string>& folders) {
    const std::vector<std::string> prefixes = prefixesOf(folders);
    return guarded("read", [&] {
        return readers_.with([&](SQLiteDatabase& reader) {
            for (const std::string& prefix : prefixes) {
                if (!reader.query("SELECT 1 FROM files WHERE path >= ?1 AND path < ?2 LIMIT 1",
                                  {SQLiteValue::text(prefix), SQLiteValue::text(pastPrefix(prefix))})
                         .empty())
                    return true;
            }
            return false;
        });
    });
}

}  // namespace tesselwick
