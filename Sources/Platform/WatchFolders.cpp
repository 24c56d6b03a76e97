/*
 * Keeps an ordered set of folders for each watch, split between a first folder and a list of
 * further ones. An entry in the list presupposes a first folder, so lookups start there and
 * removal refills that place from the list.
 */
#include "Platform/WatchFolders.h"

#include <algorithm>

namespace tesselwick {

bool WatchFolders::add(int watch, PathRef path) {
    auto [first, isNew] = first_.tryEmplace(watch, path);
    if (isNew) return true;
    if (*first == path) return false;
    std::vector<PathRef>& more = more_[watch];
    if (std::find(more.begin(), more.end(), path) != more.end()) return false;
    more.push_back(path);
    return true;
}

// The watch must be known, as its first folder is read unchecked.
bool WatchFolders::remove(int watch, PathRef path) {
    PathRef* first = first_.find(watch);
    const auto more = more_.find(watch);
    if (*first != path) {
        if (more != more_.end()) std::erase(more->second, path);
        return true;
    }
    // An emptied list may linger after earlier removals, so it counts as none.
    if (more == more_.end() || more->second.empty()) {
        first_.erase(watch);
        if (more != more_.end()) more_.erase(more);
        return false;
    }
    *first = more->second.front();
    // The oldest further folder moves up: with a, then b and c, removing a leaves b, then c.
    more->second.erase(more->second.begin());
    return true;
}

std::vector<WatchFolders::PathRef> WatchFolders::of(int watch) {
    std::vector<PathRef> folders;
    const PathRef* first = first_.find(watch);
    if (!first) return folders;
    folders.push_back(*first);
    if (const auto more = more_.find(watch); more != more_.end()) {
        folders.insert(folders.end(), more->second.begin(), more->second.end());
    }
    return folders;
}

std::vector<WatchFolders::PathRef> WatchFolders::take(int watch) {
    std::vector<PathRef> folders = of(watch);
    if (folders.empty()) return folders;
    first_.erase(watch);
    more_.erase(watch);
    return folders;
}

}  // namespace tesselwick
