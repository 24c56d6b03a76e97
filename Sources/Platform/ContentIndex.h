#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/CancelFlag.h"

namespace tesselwick {

class SQLiteDatabase;

// The text of files, folded for content search, in a cache database of its
// own (FTS5, trigram tokens): what a file held when it had a given size and
// modification time. Deleting the file loses nothing. Opened on first use; a
// damaged or foreign file is set aside and started afresh; a cache that
// cannot be written (full disk, read-only folder) stops the index for the
// rest of the run, and callers then read the files themselves. Any thread;
// never call it on the main thread.
class ContentIndex {
public:
    using Log = std::function<void(std::string_view line)>;
    static constexpr std::size_t kMaxTextBytes = 8u << 20;

    // What tells one version of a file from another.
    struct Stamp {
        std::int64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds since 1970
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
    // One look at the files under some folders, for one needle.
    struct Lookup {
        std::unordered_map<std::string, Entry> entries;  // by path
        std::unordered_set<std::string> matching;        // paths whose text holds the needle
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
    // What is kept under the folders, and which of it holds `needle`, already
    // folded and at least 2 characters long; none when the index is not working.
    std::optional<Lookup> lookup(const std::string& needle, const std::vector<std::string>& folders);
    // The kept files under `folders` whose text holds `needle` (already
    // folded, at least 2 characters), in byte order of their paths; none when
    // the index is not working, this query failed or `flag` was raised.
    std::optional<std::vector<Hit>> find(const std::string& needle, const std::vector<std::string>& folders,
                                         const CancelFlag& flag);

private:
    enum class State { unopened, working, stopped };

    // Runs `body` on the open databases, mending or stopping on failure.
    template <typename Body>
    auto guarded(const char* what, Body body) -> std::optional<decltype(body())>;
    bool open();
    void openDatabases();
    void setAside(const std::string& reason);
    void stop(const std::string& reason);
    void closeDatabases();

    std::string path_;
    Log log_;
    std::shared_mutex lock_;  // exclusive while opening, mending or stopping
    State state_ = State::unopened;
    std::unique_ptr<SQLiteDatabase> writer_;
    std::unique_ptr<SQLiteDatabase> reader_;
    std::mutex readLock_;  // one read transaction at a time on reader_
};

}  // namespace tesselwick
