#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/GroupCommit.h"
#include "Platform/ReaderPool.h"
#include "Runtime/CancelFlag.h"

namespace tesselwick {

class SQLiteDatabase;

// The text of files, folded for content search, in a cache database of its
// own: what a file held at a given stamp, stored once, with an FTS5 trigram
// index of it that names candidates for a needle. Deleting the file loses
// nothing. Opened on first use; a damaged or foreign file is set aside and
// started afresh, an older version's replaced; a cache that cannot be written
// (full disk, read-only folder) stops the index for the rest of the run, and
// callers then read the files themselves. A failure of one query alone (out
// of memory, too big) costs that query only. Any thread, lookups side by
// side; never call it on the main thread.
class ContentIndex {
public:
    using Log = std::function<void(std::string_view line)>;
    static constexpr std::size_t kMaxTextBytes = 8u << 20;

    // What tells one version of a file from another: besides what a copy can
    // carry over (size, modification time), what only the system sets.
    struct Stamp {
        std::int64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds since 1970
        std::int64_t changed = 0;   // status change, nanoseconds since 1970
        std::int64_t inode = 0;
        std::int64_t device = 0;
        static Stamp of(const struct stat& status);
        static std::optional<Stamp> of(const std::string& path);
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Entry {
        Stamp stamp;
        bool hasText = false;  // false: the file gave no text at that stamp (a decoder failed on it)
    };
    // A kept file whose text holds a needle.
    struct Hit {
        std::string path;
        Stamp stamp;  // the version whose text was kept
    };

    // "$XDG_CACHE_HOME/Tesselwick/ContentIndex.sqlite".
    static std::string defaultPath();

    ContentIndex(std::string path, Log log);
    ~ContentIndex();
    ContentIndex(const ContentIndex&) = delete;
    ContentIndex& operator=(const ContentIndex&) = delete;

    // False once the index has stopped (or could not start).
    bool isWorking();
    std::optional<Entry> entry(const std::string& path);
    // Keeps the file's text (folded here, at most kMaxTextBytes of it) for that
    // stamp, replacing what was kept; none records that it gave no text.
    void store(const std::string& path, Stamp stamp, const std::optional<std::string>& text);
    // As store, with the text already folded as content search folds it.
    void storeFolded(const std::string& path, Stamp stamp, std::optional<std::string> folded);
    void remove(const std::vector<std::string>& paths);
    // The first `limit` kept files under `folders` whose text holds `needle`
    // (already folded), in the order a walk of the folders meets them (the
    // folders in their order; hidden entries and build folders passed over);
    // none when the index is not working, this query failed or `flag` was
    // raised. A needle the trigrams say is rare has its candidates listed; a
    // common one (or one too short for trigrams) is sought through the
    // folders' texts in walk order, so either reads about what it answers.
    std::optional<std::vector<Hit>> find(const std::string& needle, const std::vector<std::string>& folders,
                                         const CancelFlag& flag, std::size_t limit = SIZE_MAX);
    // Whether any file under `folders` is kept; none when the index is not working.
    std::optional<bool> holdsAnyUnder(const std::vector<std::string>& folders);
    // Checkpoints and closes the files, leaving no log beside them; the index
    // then answers as one that is not working. Destroying it does the same.
    void close();

private:
    enum class State { unopened, working, stopped, closed };
    struct Indexed;

    // Runs `body` on the open databases, mending or stopping on failure.
    template <typename Body>
    auto guarded(const char* what, Body body) -> std::optional<decltype(body())>;
    bool open();
    void openDatabases();
    void setAside(const std::string& reason);
    void stop(const std::string& reason);
    void closeDatabases();
    void replaceOlder();
    void forget(std::int64_t id);
    void commitStores(const std::vector<const GroupCommit::Write*>& batch);
    void storeOne(const std::string& path, Stamp stamp, const Indexed* indexed);
    std::optional<std::vector<Hit>> findIn(SQLiteDatabase& reader, const std::string& needle,
                                           const std::vector<std::string>& folders, const CancelFlag& flag,
                                           std::size_t limit);

    std::string path_;
    Log log_;
    std::shared_mutex lock_;  // exclusive while opening, mending or stopping
    State state_ = State::unopened;
    std::unique_ptr<SQLiteDatabase> writer_;
    ReaderPool readers_;
    GroupCommit stores_;
};

}  // namespace tesselwick
