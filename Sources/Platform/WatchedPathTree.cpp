/*
 * Stores paths as chains of parts linked by index, with a hash index that finds a child from its
 * parent and name. Storing walks down from the root and makes the parts that are lacking; erasing
 * clears the mark and prunes upward while parts are unstored and childless. New children can wait
 * in a list outside the index, and lookups and slot removal bring the index up to date first.
 * Freed parts are reused, and their names stay in the buffer until it is compacted.
 */
#include "Platform/WatchedPathTree.h"

#include <functional>
#include <utility>

namespace tesselwick {

namespace {

// Calls `visit` with each '/'-separated part of a path, empty ones included.
template <typename Visit>
bool forEachPart(std::string_view path, Visit visit) {
    // "/a" gives "" and "a", "/" gives two empty parts, and an empty path gives one.
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        if (!visit(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start))) {
            return false;
        }
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

WatchedPathTree::Ref WatchedPathTree::store(std::string_view path) {
    Ref part = kNone;
    forEachPart(path, [&](std::string_view name) {
        part = child(part, name);
        return true;
    });
    return markStored(part);
}

WatchedPathTree::Ref WatchedPathTree::storeChild(Ref folder, std::string_view name) {
    return markStored(child(childrensParent(folder), name));
}

// The name must not be below the folder already: nothing is looked up here, so a second part would
// be made for it.
WatchedPathTree::Ref WatchedPathTree::storeNewChild(Ref folder, std::string_view name) {
    const Ref made = newChild(childrensParent(folder), name);
    unindexed_.push_back(made);
    return markStored(made);
}

WatchedPathTree::Ref WatchedPathTree::childrensParent(Ref folder) const {
    // A text ending in '/' ends in an empty part, and its children follow the slash.
    const Part& written = parts_[folder];
    // For "/a/" the last part is empty, so a child "b" hangs on "a" and reads back as "/a/b". A
    // lone empty root has no parent and stays itself.
    return written.nameSize == 0 && written.parent != kNone ? written.parent : folder;
}

WatchedPathTree::Ref WatchedPathTree::find(std::string_view path) const {
    Ref part = kNone;
    const bool found = forEachPart(path, [&](std::string_view name) {
        part = findChild(part, name);
        return part != kNone;
    });
    return found ? part : kNone;
}

std::string WatchedPathTree::text(Ref part) const {
    std::size_t size = 0;
    std::vector<Ref> chain;
    for (Ref at = part; at != kNone; at = parts_[at].parent) {
        chain.push_back(at);
        size += parts_[at].nameSize + 1;
    }
    std::string path;
    path.reserve(size);
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (at != chain.rbegin()) path += '/';
        path += name(*at);
    }
    return path;
}

// With parts below it, the part remains as a link in their paths, unstored and with a fresh state.
void WatchedPathTree::erase(Ref part) {
    parts_[part].stored = false;
    parts_[part].state = State{};
    prune(part);
}

std::vector<WatchedPathTree::Ref> WatchedPathTree::below(Ref part) const {
    std::vector<Ref> found;
    // Starting at the first child leaves out the part itself and its siblings.
    std::vector<Ref> toVisit{parts_[part].firstChild};
    while (!toVisit.empty()) {
        const Ref at = toVisit.back();
        toVisit.pop_back();
        if (at == kNone) continue;
        found.push_back(at);
        toVisit.push_back(parts_[at].nextSibling);
        // Pushed last and so visited next, which takes a part's descendants before its next
        // sibling.
        toVisit.push_back(parts_[at].firstChild);
    }
    return found;
}

std::uint32_t WatchedPathTree::hashOf(Ref parent, std::string_view name) {
    // A root has parent -1, so its factor is 0 and its hash comes from the name alone; equal names
    // under different parents are spread apart.
    const std::uint64_t spread = static_cast<std::uint64_t>(parent + 1) * 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = std::hash<std::string_view>{}(name) ^ spread;
    // Mixes the upper half into the lower, which is all that the return keeps.
    hash ^= hash >> 32;
    return static_cast<std::uint32_t>(hash);
}

WatchedPathTree::Ref WatchedPathTree::findChild(Ref parent, std::string_view name) const {
    indexNewParts();
    const std::uint32_t hash = hashOf(parent, name);
    const Slot* found = slots_.find(hash, [&](const Slot& slot) {
        // Different parts can share a hash, so parent and name decide.
        return slot.partHash == hash && parts_[slot.part].parent == parent && this->name(slot.part) == name;
    });
    return found ? found->part : kNone;
}

WatchedPathTree::Ref WatchedPathTree::child(Ref parent, std::string_view name) {
    if (const Ref found = findChild(parent, name); found != kNone) return found;
    const Ref made = newChild(parent, name);
    slots_.insert(Slot{parts_[made].hash, made});
    return made;
}

WatchedPathTree::Ref WatchedPathTree::newChild(Ref parent, std::string_view name) {
    Ref made;
    if (freeParts_.empty()) {
        made = static_cast<Ref>(parts_.size());
        parts_.emplace_back();
    } else {
        made = freeParts_.back();
        freeParts_.pop_back();
    }
    // Taken only after emplace_back, which may move the parts. A reused part is already unstored,
    // and markStored resets its state.
    Part& part = parts_[made];
    // An offset stays right when the buffer grows, where a pointer would not.
    part.nameAt = static_cast<std::uint32_t>(names_.size());
    part.nameSize = static_cast<std::uint32_t>(name.size());
    names_.append(name);
    part.inUse = true;
    part.parent = parent;
    part.hash = hashOf(parent, name);
    part.firstChild = kNone;
    part.previousSibling = kNone;
    part.nextSibling = kNone;
    if (parent != kNone) {
        part.nextSibling = parts_[parent].firstChild;
        if (part.nextSibling != kNone) parts_[part.nextSibling].previousSibling = made;
        parts_[parent].firstChild = made;
    }
    return made;
}

// A path stored again keeps its state, so its watch and holders survive.
WatchedPathTree::Ref WatchedPathTree::markStored(Ref part) {
    if (!parts_[part].stored) {
        parts_[part].stored = true;
        parts_[part].state = State{};
    }
    return part;
}

void WatchedPathTree::prune(Ref part) {
    while (part != kNone && !parts_[part].stored && parts_[part].firstChild == kNone) {
        Part& gone = parts_[part];
        const Ref parent = gone.parent;
        if (gone.previousSibling != kNone) {
            parts_[gone.previousSibling].nextSibling = gone.nextSibling;
        } else if (parent != kNone) {
            parts_[parent].firstChild = gone.nextSibling;
        }
        if (gone.nextSibling != kNone) parts_[gone.nextSibling].previousSibling = gone.previousSibling;
        // Must come before the part is freed for reuse, while its hash still leads to its slot.
        removeSlot(part);
        goneNameBytes_ += gone.nameSize;
        gone.inUse = false;
        freeParts_.push_back(part);
        part = parent;
    }
    // Compacts only past 4096 dropped bytes that are also over half the buffer: 5000 of 9000
    // qualifies, 5000 of 12000 doesn't.
    if (goneNameBytes_ > 4096 && goneNameBytes_ * 2 > names_.size()) compactNames();
}

// Only name offsets change, so each Ref stays valid; views of names taken earlier don't.
void WatchedPathTree::compactNames() {
    std::string kept;
    kept.reserve(names_.size() - goneNameBytes_);
    for (Part& part : parts_) {
        if (!part.inUse) continue;
        const std::uint32_t at = static_cast<std::uint32_t>(kept.size());
        kept.append(names_, part.nameAt, part.nameSize);
        part.nameAt = at;
    }
    names_ = std::move(kept);
    goneNameBytes_ = 0;
}

void WatchedPathTree::indexNewParts() const {
    if (unindexed_.empty()) return;
    slots_.reserve(unindexed_.size());
    for (const Ref part : unindexed_) slots_.insert(Slot{parts_[part].hash, part});
    unindexed_.clear();
}

void WatchedPathTree::removeSlot(Ref part) {
    // The part may itself still be waiting for the index, and the slot found next is used
    // unchecked. Emptying the list also keeps a freed part from being indexed later.
    indexNewParts();
    slots_.erase(*slots_.find(parts_[part].hash, [&](const Slot& slot) { return slot.part == part; }));
}

}  // namespace tesselwick
