#include "Platform/ContentIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include "Foundation/SearchFolding.h"
#include "Foundation/XDGFolders.h"
#include "Persistence/SQLiteDatabase.h"
#include "Platform/ScopeWalk.h"
#include "Platform/TextFingerprints.h"
#include "Platform/TrigramNeedle.h"
#include "Platform/TextRows.h"
#include "Platform/WalkKey.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

namespace {

constexpr std::int64_t kApplicationID = 0x54574358;  // "TWCX"
constexpr std::int64_t kSchemaVersion = 8;
// Past this the log is cut back once a checkpoint has copied it into the index.
constexpr std::int64_t kJournalSizeLimit = 4 << 20;

constexpr const char* kSchema[] = {
    // A file's path is kept as its walk key, the rows in its order, so that a
    // walk of a folder reads its files side by side.
    "CREATE TABLE files (walk BLOB PRIMARY KEY, id INTEGER NOT NULL UNIQUE, size INTEGER NOT NULL, "
    "modified INTEGER NOT NULL, changed INTEGER NOT NULL, inode INTEGER NOT NULL, device INTEGER NOT NULL, "
    "has_text INTEGER NOT NULL) WITHOUT ROWID",
    // The folded text, once, as bytes: NUL and all, it is what confirms a candidate.
    "CREATE TABLE texts (id INTEGER PRIMARY KEY, text BLOB NOT NULL)",
    // Which trigrams each text holds, no text and no positions: it only names candidates.
    // The text is folded before it is stored, so the tokenizer need not fold again.
    "CREATE VIRTUAL TABLE trigrams USING fts5(text, content = '', detail = none, "
    "tokenize = 'trigram case_sensitive 1')",
    // Each text's fingerprints (TextFingerprints), a few pages to a row
    // (TextRows): a needle's are rare where its trigrams are in every long
    // document. FTS5's table of terms pending a write never shrinks, and
    // each commit reads all of it: pending terms are written out past 256 KB,
    // looked at between rows, and a row holds a few pages' fingerprints.
    "CREATE VIRTUAL TABLE fingerprints USING fts5(text, content = '', detail = none, columnsize = 0, "
    "tokenize = 'ascii')",
    "INSERT INTO fingerprints (fingerprints, rank) VALUES ('hashsize', 262144)",
};

// Past this many candidates a needle is common: its hits are sought by
// reading the folders' texts in walk order rather than by listing them all.
constexpr std::size_t kFewCandidates = 1000;
// Once a common needle's walk has read this many texts for each hit and for a
// few more (words common, phrase rare), it reads only the texts the trigrams
// name: it wastes at most a few hundred reads.
constexpr std::size_t kTextsReadPerHit = 4;
constexpr std::size_t kHitsGranted = 50;
// The walk lists this many files at a time.
constexpr std::size_t kWalkChunk = 256;
// A common needle's walk reads a text this long only when its naming names it.
constexpr std::int64_t kLongTextBytes = 64 << 10;

static_assert(ContentIndex::kMaxTextBytes <= TextRows::kMaxRows * TextRows::kRowBytes,
              "every kept text fits its rows");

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

// A searched folder and the walk keys of what lies below it.
struct Root {
    std::string folder;  // without a trailing '/'
    std::string first;
    std::string past;
    bool holds(std::string_view key) const { return key >= first && (past.empty() || key < past); }
};

std::vector<Root> rootsOf(const std::vector<std::string>& folders) {
    std::vector<Root> roots;
    for (const std::string& folder : folders) {
        auto [first, past] = WalkKey::below(folder);
        Root root{folder, std::move(first), std::move(past)};
        while (root.folder.size() > 1 && root.folder.ends_with('/')) root.folder.pop_back();
        roots.push_back(std::move(root));
    }
    return roots;
}

// Which root's walk meets the file first, if any does: the roots go in their
// order, and a walk passes over hidden entries and build folders.
std::optional<std::size_t> rootMeeting(const std::vector<Root>& roots, std::string_view key, const std::string& path) {
    for (std::size_t index = 0; index < roots.size(); ++index) {
        if (!roots[index].holds(key)) continue;
        const std::size_t skipped = roots[index].folder == "/" ? 1 : roots[index].folder.size() + 1;
        if (!ScopeWalk::isWalked(std::string_view(path).substr(skipped))) return std::nullopt;
        return index;
    }
    return std::nullopt;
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

// A kept file as the walk meets it, its text not read yet.
struct Met {
    std::string key;
    ContentIndex::Stamp stamp;
    std::int64_t id;
    std::int64_t textBytes;
};

// Up to `count` files with text from the key `from` on, in walk order, while under `root`.
std::vector<Met> metFrom(SQLiteDatabase& reader, const Root& root, const std::string& from, std::size_t count) {
    std::vector<Met> met;
    reader.forEachRowWhile(
        sql("SELECT files.walk, ", ", files.id, length(texts.text) FROM files CROSS JOIN texts ON texts.id = files.id "
                                   "WHERE files.walk >= ?1 ORDER BY files.walk LIMIT ?2"),
        {SQLiteValue::blob(from), SQLiteValue::integer(static_cast<std::int64_t>(count))},
        [&](const SQLiteDatabase::RowView& row) {
            std::string key(row.blob(0).value_or(""));
            if (!root.holds(key)) return false;
            met.push_back({std::move(key), stampAt(row, 1), row.integer(6), row.integer(7)});
            return true;
        });
    return met;
}

bool textHolds(SQLiteDatabase& reader, const TrigramNeedle& query, std::int64_t id) {
    bool holds = false;
    reader.forEachRow("SELECT text FROM texts WHERE id = ?1", {SQLiteValue::integer(id)},
                      [&](const SQLiteDatabase::RowView& row) { holds = query.isIn(row.blob(0).value_or("")); });
    return holds;
}

enum class NamingTable { trigrams, fingerprints };

// What names a needle's candidates: a table and its query.
struct Naming {
    NamingTable table;
    std::string match;
};

const char* namingQuery(NamingTable table) {
    constexpr const char* kQueries[] = {
        "SELECT rowid FROM trigrams WHERE trigrams MATCH ?1 ORDER BY rowid",
        "SELECT rowid FROM fingerprints WHERE fingerprints MATCH ?1 ORDER BY rowid",
    };
    return kQueries[static_cast<int>(table)];
}

// The ids of every file the naming's query names, anywhere, sorted; none
// when cancelled, or when it names `most` files or more.
std::optional<std::vector<std::int64_t>> namedBy(SQLiteDatabase& reader, const Naming& naming, const CancelFlag& flag,
                                                 std::size_t most = SIZE_MAX) {
    // Fingerprints' rows come in row id order: every text's first row, then
    // the later rows of long texts, each text's together.
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> laterOnly;
    if (!reader.forEachRowWhile(
            namingQuery(naming.table), {SQLiteValue::text(naming.match)},
            [&](const SQLiteDatabase::RowView& row) {
                const std::int64_t id = TextRows::idOf(row.integer(0));
                if (TextRows::isFirst(row.integer(0)))
                    ids.push_back(id);
                else if ((laterOnly.empty() || laterOnly.back() != id) && !std::binary_search(ids.begin(), ids.end(), id))
                    laterOnly.push_back(id);
                return !flag.isCancelled() && ids.size() + laterOnly.size() < most;
            }))
        return std::nullopt;
    const auto middle = ids.insert(ids.end(), laterOnly.begin(), laterOnly.end());
    std::inplace_merge(ids.begin(), middle, ids.end());
    return ids;
}

// The texts under the roots in walk order, each confirmed, until `limit`
// hits; none when cancelled. A long text is read only when the naming names
// it, and so is every text once those read hold too few hits; with no naming
// (a needle too short) every text is read.
std::optional<std::vector<ContentIndex::Hit>> walkTexts(SQLiteDatabase& reader, const TrigramNeedle& query,
                                                        const std::optional<Naming>& naming,
                                                        const std::vector<Root>& roots, const CancelFlag& flag,
                                                        std::size_t limit) {
    std::optional<std::vector<std::int64_t>> named;
    bool onlyNamed = false;
    std::vector<ContentIndex::Hit> hits;
    std::size_t read = 0;
    for (std::size_t index = 0; index < roots.size(); ++index) {
        for (std::string from = roots[index].first;;) {
            // A chunk at a time: no statement runs while a text is read.
            const std::vector<Met> met = metFrom(reader, roots[index], from, kWalkChunk);
            for (const Met& file : met) {
                if (flag.isCancelled()) return std::nullopt;
                std::string path = WalkKey::pathOf(file.key);
                if (rootMeeting(roots, file.key, path) != index) continue;
                onlyNamed = onlyNamed || read >= kTextsReadPerHit * (hits.size() + kHitsGranted);
                ++read;
                if (naming && (onlyNamed || file.textBytes > kLongTextBytes)) {
                    if (!named && !(named = namedBy(reader, *naming, flag))) return std::nullopt;
                    if (!std::binary_search(named->begin(), named->end(), file.id)) continue;
                }
                if (!textHolds(reader, query, file.id)) continue;
                hits.push_back({std::move(path), file.stamp});
                if (hits.size() == limit) return hits;
            }
            if (met.size() < kWalkChunk) break;
            from = met.back().key + '\0';  // the first key past the last one met
        }
    }
    return hits;
}

struct Candidate {
    std::size_t root;
    std::string key;
    std::int64_t id;
};

// The files under the roots that the naming names, in walk order; none when
// cancelled, or when it names `most` files or more anywhere.
std::optional<std::vector<Candidate>> candidatesFor(SQLiteDatabase& reader, const Naming& naming,
                                                   const std::vector<Root>& roots, const CancelFlag& flag,
                                                   std::size_t most) {
    // Ids alone first: telling a common needle costs little.
    const std::optional<std::vector<std::int64_t>> ids = namedBy(reader, naming, flag, most);
    if (!ids) return std::nullopt;
    std::vector<Candidate> candidates;
    for (const std::int64_t id : *ids) {
        if (flag.isCancelled()) return std::nullopt;
        reader.forEachRow("SELECT walk FROM files WHERE id = ?1", {SQLiteValue::integer(id)},
                          [&](const SQLiteDatabase::RowView& row) {
                              std::string key(row.blob(0).value_or(""));
                              if (auto root = rootMeeting(roots, key, WalkKey::pathOf(key)))
                                  candidates.push_back({*root, std::move(key), id});
                          });
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.root, a.key) < std::tie(b.root, b.key);
    });
    return candidates;
}

// The candidates' texts in walk order, each confirmed, until `limit` hits.
std::optional<std::vector<ContentIndex::Hit>> confirm(SQLiteDatabase& reader, const TrigramNeedle& query,
                                                      const std::vector<Candidate>& candidates,
                                                      const CancelFlag& flag, std::size_t limit) {
    std::vector<ContentIndex::Hit> hits;
    for (const Candidate& candidate : candidates) {
        if (hits.size() == limit) break;
        if (flag.isCancelled()) return std::nullopt;
        reader.forEachRow(sql("SELECT ", ", texts.text FROM files CROSS JOIN texts ON texts.id = files.id "
                                         "WHERE files.id = ?1"),
                          {SQLiteValue::integer(candidate.id)}, [&](const SQLiteDatabase::RowView& row) {
                              if (query.isIn(row.blob(5).value_or("")))
                                  hits.push_back({WalkKey::pathOf(candidate.key), stampAt(row, 0)});
                          });
    }
    return hits;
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
        writer_->execute("INSERT INTO fingerprints (fingerprints) VALUES ('integrity-check')");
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
            reader.forEachRow(sql("SELECT ", ", files.has_text FROM files WHERE walk = ?1"), {SQLiteValue::blob(WalkKey::of(path))},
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

// A text as the index's tables are given it. Made on the caller's thread:
// the writer's work is one thread's for the whole board.
struct ContentIndex::Indexed {
    std::string folded;
    std::string trigrams;
    // Each row's, in order; empty for a row too short for any.
    std::vector<std::string> fingerprints;

    explicit Indexed(std::string text) : folded(std::move(text)), trigrams(TrigramNeedle::indexable(folded)) {
        TextRows::forEach(0, folded, [&](std::int64_t, std::string_view part) {
            fingerprints.push_back(TextFingerprints::indexable(part));
        });
    }
};

void ContentIndex::storeFolded(const std::string& path, Stamp stamp, std::optional<std::string> folded) {
    std::optional<Indexed> indexed;
    if (folded) {
        cutAt(*folded, kMaxTextBytes);
        indexed.emplace(std::move(*folded));
    }
    stores_.run([&] { storeOne(path, stamp, indexed ? &*indexed : nullptr); });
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

// Run inside a transaction, perhaps more than once: it leaves `indexed` as it found it.
void ContentIndex::storeOne(const std::string& path, Stamp stamp, const Indexed* indexed) {
    const SQLiteValue id = writer_
                               ->query("INSERT INTO files (walk, id, size, modified, changed, inode, device, has_text) "
                                       "VALUES (?1, (SELECT coalesce(max(id), 0) + 1 FROM files), ?2, ?3, ?4, ?5, ?6, ?7) "
                                       "ON CONFLICT (walk) DO UPDATE SET size = excluded.size, modified = excluded.modified, "
                                       "changed = excluded.changed, inode = excluded.inode, device = excluded.device, "
                                       "has_text = excluded.has_text RETURNING id",
                                       {SQLiteValue::blob(WalkKey::of(path)), SQLiteValue::integer(stamp.size),
                                        SQLiteValue::integer(stamp.modified), SQLiteValue::integer(stamp.changed),
                                        SQLiteValue::integer(stamp.inode), SQLiteValue::integer(stamp.device),
                                        SQLiteValue::integer(indexed ? 1 : 0)})
                               .at(0)
                               .at(0);
    const auto kept = writer_->query("SELECT text FROM texts WHERE id = ?1", {id});
    // A new stamp on the same text (a touch, a chmod) leaves the trigrams alone.
    if (indexed && !kept.empty() && kept[0][0].asBlob() && *kept[0][0].asBlob() == indexed->folded) return;
    forget(*id.asInteger());
    if (!indexed) return;
    writer_->execute("INSERT INTO trigrams (rowid, text) VALUES (?1, ?2)", {id, SQLiteValue::text(indexed->trigrams)});
    for (std::size_t part = 0; part < indexed->fingerprints.size(); ++part) {
        if (indexed->fingerprints[part].empty()) continue;
        writer_->execute("INSERT INTO fingerprints (rowid, text) VALUES (?1, ?2)",
                         {SQLiteValue::integer(TextRows::rowOf(*id.asInteger(), part)),
                          SQLiteValue::text(indexed->fingerprints[part])});
    }
    writer_->execute("INSERT INTO texts (id, text) VALUES (?1, ?2)", {id, SQLiteValue::blob(indexed->folded)});
}

// Drops a file's text and its trigrams; a contentless index is told the text it drops.
void ContentIndex::forget(std::int64_t id) {
    const SQLiteValue key = SQLiteValue::integer(id);
    const auto kept = writer_->query("SELECT text FROM texts WHERE id = ?1", {key});
    if (kept.empty()) return;
    const std::string_view text = kept[0][0].asBlob() ? std::string_view(*kept[0][0].asBlob()) : std::string_view();
    writer_->execute("INSERT INTO trigrams (trigrams, rowid, text) VALUES ('delete', ?1, ?2)",
                     {key, SQLiteValue::text(TrigramNeedle::indexable(text))});
    TextRows::forEach(id, text, [&](std::int64_t row, std::string_view part) {
        if (part.size() < TextFingerprints::kNeedleBytes) return;
        writer_->execute("INSERT INTO fingerprints (fingerprints, rowid, text) VALUES ('delete', ?1, ?2)",
                         {SQLiteValue::integer(row), SQLiteValue::text(TextFingerprints::indexable(part))});
    });
    writer_->execute("DELETE FROM texts WHERE id = ?1", {key});
}

void ContentIndex::remove(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    guarded("remove", [&] {
        writer_->transaction([&] {
            for (const std::string& path : paths) {
                const SQLiteValue key = SQLiteValue::blob(WalkKey::of(path));
                const auto found = writer_->query("SELECT id FROM files WHERE walk = ?1", {key});
                if (found.empty()) continue;
                forget(*found[0][0].asInteger());
                writer_->execute("DELETE FROM files WHERE walk = ?1", {key});
            }
        });
        return true;
    });
}

std::optional<std::vector<ContentIndex::Hit>> ContentIndex::findIn(SQLiteDatabase& reader, const std::string& needle,
                                                                   const std::vector<std::string>& folders,
                                                                   const CancelFlag& flag, std::size_t limit) {
    // No kept text is longer; such a needle is in none.
    if (needle.size() > kMaxTextBytes) return std::vector<Hit>();
    const std::vector<Root> roots = rootsOf(folders);
    const TrigramNeedle query(needle);
    std::optional<Naming> naming;
    // From the needle's window alone: it lies whole in one of a text's rows.
    const std::string_view window = std::string_view(needle).substr(0, TextRows::windowEnd(needle));
    if (auto fingerprints = TextFingerprints::matchExpression(window)) {
        // A sentence's fingerprints name few texts where its trigrams name every long one.
        naming = Naming{NamingTable::fingerprints, std::move(*fingerprints)};
    } else if (const std::optional<std::string>& match = query.matchExpression()) {
        naming = Naming{NamingTable::trigrams, *match};
    } else {
        // Too short for trigrams: every text under the folders, until the answer is whole.
        return walkTexts(reader, query, std::nullopt, roots, flag, limit);
    }
    // A rare needle's candidates are few: listed, put in walk order and confirmed.
    if (auto candidates = candidatesFor(reader, *naming, roots, flag, kFewCandidates))
        return confirm(reader, query, *candidates, flag, limit);
    if (flag.isCancelled()) return std::nullopt;
    // A common one is answered by the first texts of the walk, whatever the board's size.
    return walkTexts(reader, query, naming, roots, flag, limit);
}

std::optional<std::vector<ContentIndex::Hit>> ContentIndex::find(const std::string& needle,
                                                                 const std::vector<std::string>& folders,
                                                                 const CancelFlag& flag, std::size_t limit) {
    auto found = guarded("search", [&] {
        return readers_.with([&](SQLiteDatabase& reader) {
            return reading(reader, [&] { return findIn(reader, needle, folders, flag, limit); });
        });
    });
    return found ? *found : std::nullopt;
}

std::optional<bool> ContentIndex::holdsAnyUnder(const std::vector<std::string>& folders) {
    const std::vector<Root> roots = rootsOf(folders);
    return guarded("read", [&] {
        return readers_.with([&](SQLiteDatabase& reader) {
            for (const Root& root : roots) {
                const auto next = reader.query("SELECT walk FROM files WHERE walk >= ?1 ORDER BY walk LIMIT 1",
                                               {SQLiteValue::blob(root.first)});
                if (!next.empty() && next[0][0].asBlob() && root.holds(*next[0][0].asBlob())) return true;
            }
            return false;
        });
    });
}

}  // namespace tesselwick
