#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "Platform/WatchMap.h"
#include "Platform/WatchedPathTree.h"

namespace tesselwick {

// The folders each watch stands for, in the order they were watched. Nearly
// always one, kept in a flat map of small slots; the few more, where roots
// overlap, are kept aside.
class WatchFolders {
public:
    using PathRef = WatchedPathTree::Ref;

    // False when the watch already stood for the path.
    bool add(int watch, PathRef path);
    // False when the watch stands for nothing now; it is gone then.
    bool remove(int watch, PathRef path);
    // The folders of a watch, none for an unknown one.
    std::vector<PathRef> of(int watch);
    // The folders of a watch, which is gone after.
    std::vector<PathRef> take(int watch);
    std::size_t size() const { return first_.size(); }

private:
    WatchMap<PathRef> first_;
    std::unordered_map<int, std::vector<PathRef>> more_;
};

}  // namespace tesselwick
