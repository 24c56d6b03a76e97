#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/InotifyEvent.h"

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
    std::size_t watchCount() const { return pathsByWatch_.size(); }
    // The watch of a folder path, for tests.
    std::optional<int> watch(const std::string& path) const;

private:
    void addTree(const std::string& top, bool isRoot, const std::function<bool()>& isStopped);
    // False when no further watch can be added.
    bool addWatch(const std::string& path, bool isRoot);
    void removeTree(const std::string& top);
    void forgetWatch(int watch);
    void handle(const InotifyEvent& event, std::vector<std::string>& paths);

    int fd_;
    AddWatch addWatch_;
    std::vector<std::string> roots_;
    std::unordered_map<int, std::vector<std::string>> pathsByWatch_;
    std::map<std::string, int> watchByPath_;
    bool limitReached_ = false;
    std::optional<std::string> warning_;
};

}  // namespace tesselwick
