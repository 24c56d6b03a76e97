#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>

#include "Files/FileInfo.h"
#include "Files/FileInfoReader.h"

namespace tesselwick {

// The recursive walk of a scan: depth first, each folder's entries in name
// order, plain folders never listed, the limit counted over the walk's order.
//
// Helper threads read folders ahead of the walk, earliest in walk order
// first; the walk takes their listings in its own order, so the result is
// the same for any number of helpers. A folder no helper has started, or whose
// read a helper gave up (it could not open it, or was stopped), the walk reads
// itself, exactly as it would without helpers. Every subfolder is opened relative
// to its parent's open directory with O_NOFOLLOW, whoever reads it.
class FolderWalk {
public:
    FolderWalk(std::int64_t limit, const FileInfoReader& reader, int helperThreads);
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Walks the open folder `root` at `path`. False once the limit cut it short.
    bool walk(std::shared_ptr<DIR> root, const std::string& path);
    std::vector<FileInfo> takeFiles() { return std::move(files_); }

private:
    struct Folder;
    using FolderRef = std::shared_ptr<Folder>;
    // A file or package to list, or a folder to walk.
    struct Entry {
        FileInfo file;
        FolderRef folder;
    };
    enum class State { waiting, reading, read, abandoned };
    struct Folder {
        std::shared_ptr<DIR> parent;     // open until this folder is opened
        std::shared_ptr<DIR> directory;  // set for the root only
        std::string name;
        std::string path;
        std::vector<std::uint32_t> position;  // indexes from the root: walk order
        State state = State::waiting;
        std::vector<Entry> entries;
    };
    struct LaterInWalk {
        bool operator()(const FolderRef& a, const FolderRef& b) const { return a->position > b->position; }
    };

    bool walkFolder(Folder& folder);
    void obtain(const FolderRef& folder);
    bool read(Folder& folder, std::int64_t fileCap, bool byHelper);
    void enqueue(std::vector<FolderRef> children);
    void startHelpers(int count);
    void helperLoop();
    void readAhead(const FolderRef& folder);
    FolderRef takeWaiting();
    FolderRef claimNext();
    void stopHelpers();

    const std::int64_t limit_;
    const FileInfoReader& reader_;
    const int helperCount_;
    std::vector<FileInfo> files_;

    std::mutex mutex_;
    std::condition_variable workChanged_;  // helpers wait here
    std::condition_variable folderRead_;   // the walk waits here
    std::priority_queue<FolderRef, std::vector<FolderRef>, LaterInWalk> waiting_;
    std::int64_t bufferedEntries_ = 0;  // read by helpers, not yet taken by the walk
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> helpers_;
};

}  // namespace tesselwick
