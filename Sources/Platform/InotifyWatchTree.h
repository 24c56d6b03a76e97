#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/InotifyEvent.h"
#include "Platform/WatchFolders.h"
#include "Platform/WatchedPathTree.h"

namespace tesselwick {

// The watches of one inotify descriptor over folder trees: every folder below
// each root, except hidden ones and those a scan never enters. It turns the
// kernel's events into changed paths, written under the root texts as given,
// and watches folders as they appear. One thread only.
class InotifyWatchTree {
public:

    // inotify_add_watch's shape; tests stand in for the kernel's limits.
    using AddWatch = std::function<int(int fd, const char* path, std::uint32_t mask)>;

    explicit InotifyWatchTree(int inotifyFD, AddWatch addWatch = {});

    // Watches the root and every folder below it. Nothing below the root is
    // followed through a link. `isStopped` is asked between folders.
    void addRoot(const std::string& root, const std::function<bool()>& isStopped = {});
    // The paths a batch of events names. An overflowed queue names every root,
    // a root deleted or moved names that root. Folders created or moved in
    // are watched with their trees before this returns.
    std::vector<std::string> changedPaths(const std::vector<InotifyEvent>& events);

    // A warning for the log, once: the system's watch limit was reached.
    std::optional<std::string> takeWarning();
    std::size_t watchCount() const { return foldersByWatch_.size(); }
    // The watch of a folder path, for tests.
    std::optional<int> watch(const std::string& path) const;

private:
    // Every path some watch stands for, once. Its state's `watch` is what
    // watch() answers, kUnlisted once that answer is gone; `holders` counts the
    // watches whose folders still name the path. A path goes when both are gone.
    static constexpr int kUnlisted = WatchedPathTree::kUnlisted;
    using PathRef = WatchedPathTree::Ref;  // stays valid until its path is erased

    void addTree(const std::string& top, bool isRoot, const std::function<bool()>& isStopped);
    // The watch of a folder, or -1 when it could not be watched.
    int watchFolder(const std::string& path, bool isRoot);
    // Counts a stored path among the folders of its watch.
    PathRef record(PathRef stored, int watch);
    void removeTree(const std::string& top);
    // Takes a path out of what watch() answers, and drops its watch when that
    // stood for nothing else.
    void unlist(PathRef path);
    // One watch fewer names the path.
    void release(PathRef path);
    void forgetWatch(int watch);
    void handle(const InotifyEvent& event, std::vector<std::string>& paths);

    int fd_;
    AddWatch addWatch_;
    std::vector<std::string> roots_;
    WatchedPathTree paths_;
    WatchFolders foldersByWatch_;
    bool limitReached_ = false;
    std::optional<std::string> warning_;
};

}  // namespace tesselwick
