#include "Platform/InotifyWatchTree.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "Platform/SubfolderListing.h"

namespace tesselwick {

namespace {

constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                  IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

void writeChildPath(std::string& path, const std::string& parent, std::string_view name) {
    path.assign(parent);
    if (!parent.ends_with('/')) path += '/';
    path += name;
}

std::string childPath(const std::string& parent, std::string_view name) {
    std::string path;
    path.reserve(parent.size() + 1 + name.size());
    writeChildPath(path, parent, name);
    return path;
}

}  // namespace

InotifyWatchTree::InotifyWatchTree(int inotifyFD, AddWatch addWatch)
    : fd_(inotifyFD), addWatch_(addWatch ? std::move(addWatch) : AddWatch(inotify_add_watch)) {}

void InotifyWatchTree::addRoot(const std::string& root, const std::function<bool()>& isStopped) {
    roots_.push_back(root);
    addTree(root, true, isStopped);
    // Now rather than at the first event.
    paths_.indexNewParts();
}

void InotifyWatchTree::addTree(const std::string& top, bool isRoot, const std::function<bool()>& isStopped) {
    auto mayGoOn = [&] { return !limitReached_ && !(isStopped && isStopped()); };
    if (!mayGoOn()) return;
    const int topWatch = watchFolder(top, isRoot);
    if (topWatch < 0) return;
    const PathRef watched = record(paths_.store(top), topWatch);
    if (!isRoot && !SubfolderListing::mayHoldFolders(top)) return;
    // Each folder's subfolders are watched while it is open; those that may hold
    // folders of their own wait on a stack, so deep trees cannot overflow the
    // call stack. Stored paths stay put meanwhile, as nothing is erased.
    std::vector<std::pair<PathRef, bool>> toList{{watched, isRoot}};
    SubfolderListing listing;
    std::string folder;
    std::string path;
    while (!toList.empty()) {
        const auto [listed, root] = toList.back();
        toList.pop_back();
        folder = paths_.text(listed);
        listing.list(folder, root);
        // A listing names each entry once, so below a folder with nothing stored yet every name is new.
        const bool fresh = paths_.isEmptyBelow(listed);
        for (std::size_t i = 0; i < listing.size(); ++i) {
            if (!mayGoOn()) return;
            const std::string_view name = listing.nameView(i);
            writeChildPath(path, folder, name);
            const int watch = watchFolder(path, false);
            if (watch < 0) continue;
            const PathRef child =
                record(fresh ? paths_.storeNewChild(listed, name) : paths_.storeChild(listed, name), watch);
            if (listing.mayHoldFolders(listing.name(i))) toList.emplace_back(child, false);
        }
    }
}

int InotifyWatchTree::watchFolder(const std::string& path, bool isRoot) {
    // A chosen root may itself be a link; nothing below it is followed.
    const int watch = addWatch_(fd_, path.c_str(), kEvents | (isRoot ? 0 : IN_DONT_FOLLOW));
    if (watch < 0 && errno == ENOSPC && !limitReached_) {
        limitReached_ = true;
        warning_ = "Tesselwick: the system's limit of folder watches is reached; changes from \"" + path +
                   "\" on are not seen until the board is opened again";
    }
    return watch;
}

InotifyWatchTree::PathRef InotifyWatchTree::record(PathRef stored, int watch) {
    paths_.state(stored).watch = watch;
    if (foldersByWatch_.add(watch, stored)) ++paths_.state(stored).holders;
    return stored;
}

void InotifyWatchTree::removeTree(const std::string& top) {
    auto listed = [&](PathRef path) { return paths_.isStored(path) && paths_.state(path).watch != kUnlisted; };
    if (const PathRef exact = paths_.find(top); exact != WatchedPathTree::kNone && listed(exact)) unlist(exact);
    // Every path written as the top, a slash and more lies below the top's last part.
    const std::string_view above = top.ends_with('/') ? std::string_view(top).substr(0, top.size() - 1) : top;
    const PathRef base = paths_.find(above);
    if (base == WatchedPathTree::kNone) return;
    // Collected first: unlisting erases parts, never adds any.
    for (const PathRef path : paths_.below(base)) {
        if (listed(path)) unlist(path);
    }
}

void InotifyWatchTree::unlist(PathRef path) {
    const int watch = std::exchange(paths_.state(path).watch, kUnlisted);
    if (!foldersByWatch_.remove(watch, path)) inotify_rm_watch(fd_, watch);
    release(path);
}

void InotifyWatchTree::release(PathRef path) {
    WatchedPathTree::State& state = paths_.state(path);
    if (--state.holders == 0 && state.watch == kUnlisted) paths_.erase(path);
}

void InotifyWatchTree::forgetWatch(int watch) {
    for (const PathRef path : foldersByWatch_.take(watch)) {
        // A folder replaced and watched again keeps its new watch.
        int& current = paths_.state(path).watch;
        if (current == watch) current = kUnlisted;
        release(path);
    }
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
    const std::vector<PathRef> watched = foldersByWatch_.of(event.watch);
    if (watched.empty()) return;
    std::vector<std::string> folders;  // copied, as the handling below changes the paths
    folders.reserve(watched.size());
    for (const PathRef path : watched) folders.push_back(paths_.text(path));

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
        if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && SubfolderListing::isWatchedName(event.name)) {
            addTree(path, false, {});
        }
    }
}

std::optional<std::string> InotifyWatchTree::takeWarning() { return std::exchange(warning_, std::nullopt); }

std::optional<int> InotifyWatchTree::watch(const std::string& path) const {
    const PathRef found = paths_.find(path);
    if (found == WatchedPathTree::kNone || !paths_.isStored(found)) return std::nullopt;
    const int watch = paths_.state(found).watch;
    if (watch == kUnlisted) return std::nullopt;
    return watch;
}

}  // namespace tesselwick
