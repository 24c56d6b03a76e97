#include "Platform/InotifyWatchTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "Files/FolderScanner.h"

namespace tesselwick {

namespace {

constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Scans never enter these, so changes inside them need no rescan.
bool isWatchedName(const std::string& name) {
    return !name.empty() && name.front() != '.' && !FolderScanner::isSkippedDirectoryName(name);
}

std::string childPath(const std::string& parent, const std::string& name) {
    return parent.ends_with('/') ? parent + name : parent + "/" + name;
}

// The names of the folders directly inside `path`, never through a link.
std::vector<std::string> subfolderNames(const std::string& path, bool isRoot) {
    std::vector<std::string> names;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    if (fd < 0) return names;
    DIR* directory = fdopendir(fd);
    if (!directory) {
        close(fd);
        return names;
    }
    while (const dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (!isWatchedName(name)) continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status;
            isFolder = fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(status.st_mode);
        }
        if (isFolder) names.push_back(std::move(name));
    }
    closedir(directory);
    return names;
}

// Where the file system keeps a folder's link count at 2 plus its subfolders
// (ext4, xfs, tmpfs), 2 means there is nothing to list. Asked after the
// folder's watch is in place, so a subfolder made meanwhile is either counted
// here or reported by the watch.
bool mayHoldFolders(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) != 0 || status.st_nlink != 2;
}

}  // namespace

InotifyWatchTree::InotifyWatchTree(int inotifyFD, AddWatch addWatch)
    : fd_(inotifyFD), addWatch_(addWatch ? std::move(addWatch) : AddWatch(inotify_add_watch)) {}

void InotifyWatchTree::addRoot(const std::string& root, const std::function<bool()>& isStopped) {
    roots_.push_back(root);
    addTree(root, true, isStopped);
}

void InotifyWatchTree::addTree(const std::string& top, bool isRoot, const std::function<bool()>& isStopped) {
    // Depth first with a stack of its own: deep trees cannot overflow the call stack.
    std::vector<std::pair<std::string, bool>> stack{{top, isRoot}};
    while (!stack.empty()) {
        if (limitReached_ || (isStopped && isStopped())) return;
        auto [path, root] = std::move(stack.back());
        stack.pop_back();
        if (!addWatch(path, root) || (!root && !mayHoldFolders(path))) continue;
        for (const std::string& name : subfolderNames(path, root)) stack.emplace_back(childPath(path, name), false);
    }
}

bool InotifyWatchTree::addWatch(const std::string& path, bool isRoot) {
    // A chosen root may itself be a link; nothing below it is followed.
    int watch = addWatch_(fd_, path.c_str(), kEvents | (isRoot ? 0 : IN_DONT_FOLLOW));
    if (watch < 0) {
        if (errno == ENOSPC && !limitReached_) {
            limitReached_ = true;
            warning_ = "Tesselwick: the system's limit of folder watches is reached; changes from \"" + path +
                       "\" on are not seen until the board is opened again";
        }
        return false;
    }
    auto& paths = pathsByWatch_[watch];
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    watchByPath_[path] = watch;
    return true;
}

void InotifyWatchTree::removeTree(const std::string& top) {
    auto drop = [&](std::map<std::string, int>::iterator entry) {
        auto& paths = pathsByWatch_[entry->second];
        std::erase(paths, entry->first);
        if (paths.empty()) {
            pathsByWatch_.erase(entry->second);
            inotify_rm_watch(fd_, entry->second);
        }
        return watchByPath_.erase(entry);
    };
    if (auto exact = watchByPath_.find(top); exact != watchByPath_.end()) drop(exact);
    // Names such as "b c" sort between "b" and "b/…", so the tree is looked up by its prefix.
    const std::string prefix = top.ends_with('/') ? top : top + "/";
    for (auto entry = watchByPath_.lower_bound(prefix); entry != watchByPath_.end() && entry->first.starts_with(prefix);) {
        entry = drop(entry);
    }
}

void InotifyWatchTree::forgetWatch(int watch) {
    auto found = pathsByWatch_.find(watch);
    if (found == pathsByWatch_.end()) return;
    for (const std::string& path : found->second) watchByPath_.erase(path);
    pathsByWatch_.erase(found);
}

std::vector<std::string> InotifyWatchTree::changedPaths(const std::vector<InotifyEvent>& events) {
    std::vector<std::string> paths;
    for (const InotifyEvent& event : events) handle(event, paths);
    return paths;
}

void InotifyWatchTree::handle(const InotifyEvent& event, std::vector<std::string>& paths) {
    if (event.mask & IN_Q_OVERFLOW) {
        // Changes were lost: every root is read again.
        paths.insert(paths.end(), roots_.begin(), roots_.end());
        return;
    }
    auto found = pathsByWatch_.find(event.watch);
    if (found == pathsByWatch_.end()) return;
    const std::vector<std::string> folders = found->second;  // changed below

    if (event.mask & IN_IGNORED) {
        forgetWatch(event.watch);
        return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // Below a root the parent's own event reports the folder.
        for (const std::string& folder : folders) {
            if (std::find(roots_.begin(), roots_.end(), folder) != roots_.end()) paths.push_back(folder);
        }
        return;
    }
    if (event.name.empty()) {
        paths.insert(paths.end(), folders.begin(), folders.end());
        return;
    }
    for (const std::string& folder : folders) {
        const std::string path = childPath(folder, event.name);
        paths.push_back(path);
        if (!(event.mask & IN_ISDIR)) continue;
        if (event.mask & (IN_MOVED_FROM | IN_DELETE)) removeTree(path);
        if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && isWatchedName(event.name)) addTree(path, false, {});
    }
}

std::optional<std::string> InotifyWatchTree::takeWarning() { return std::exchange(warning_, std::nullopt); }

std::optional<int> InotifyWatchTree::watch(const std::string& path) const {
    auto found = watchByPath_.find(path);
    if (found == watchByPath_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tesselwick
