#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ProbedSlots.h"

namespace tesselwick {

// The paths a watch tree stands for, kept as a tree of their '/'-separated
// parts (empty parts included, so every text comes back exactly as given).
// Parts are small plain records and their names share one buffer, so a path
// costs no allocation of its own, and the paths below a folder are its
// descendants, found without a sorted index. A part stays while it is stored
// or has parts below it.
class WatchedPathTree {
public:
    using Ref = int;  // stays valid while its path is stored
    static constexpr Ref kNone = -1;
    static constexpr int kUnlisted = -1;

    // What a stored path's watch tree keeps about it.
    struct State {
        int watch = kUnlisted;
        int holders = 0;
    };

    // Stores a path (if new, with a fresh state) and returns it.
    Ref store(std::string_view path);
    // Stores the path childPath(text(folder), name) writes; `name` holds no '/'.
    Ref storeChild(Ref folder, std::string_view name);
    // Whether no path lies below a folder, so that the names of one listing of
    // it can be stored without looking them up first.
    bool isEmptyBelow(Ref folder) const { return parts_[childrensParent(folder)].firstChild == kNone; }
    // storeChild for a name not stored below the folder yet. Such parts are
    // indexed together on the next lookup, which is cheaper than one by one.
    Ref storeNewChild(Ref folder, std::string_view name);
    // Indexes the parts storeNewChild made, all at once.
    void indexNewParts() const;
    // The part a path ends at, stored or not; kNone when no path goes through it.
    Ref find(std::string_view path) const;
    bool isStored(Ref part) const { return parts_[part].stored; }
    State& state(Ref part) { return parts_[part].state; }
    const State& state(Ref part) const { return parts_[part].state; }
    std::string text(Ref part) const;
    // Drops a stored path; its part goes when nothing is below it.
    void erase(Ref part);
    // Every part below one, each above the ones below it.
    std::vector<Ref> below(Ref part) const;

private:
    struct Part {
        std::uint32_t nameAt = 0;
        std::uint32_t nameSize = 0;
        Ref parent = kNone;
        Ref firstChild = kNone;
        Ref nextSibling = kNone;
        Ref previousSibling = kNone;
        std::uint32_t hash = 0;
        State state;
        bool stored = false;
        bool inUse = false;
    };

    // A slot keeps its part's hash, so a probe reads parts only on a likely match.
    struct Slot {
        std::uint32_t partHash = 0;
        Ref part = kNone;
        bool isEmpty() const { return part == kNone; }
        std::size_t hash() const { return partHash; }
    };

    static std::uint32_t hashOf(Ref parent, std::string_view name);
    std::string_view name(Ref part) const { return {names_.data() + parts_[part].nameAt, parts_[part].nameSize}; }
    // Names of parts gone are dropped from the buffer once they fill half of it.
    void compactNames();
    Ref childrensParent(Ref folder) const;
    Ref findChild(Ref parent, std::string_view name) const;
    Ref child(Ref parent, std::string_view name);
    Ref newChild(Ref parent, std::string_view name);
    Ref markStored(Ref part);
    void prune(Ref part);
    void removeSlot(Ref part);

    std::vector<Part> parts_;
    std::vector<Ref> freeParts_;
    std::string names_;
    std::size_t goneNameBytes_ = 0;
    // The index is brought up to date by lookups, hence mutable.
    mutable ProbedSlots<Slot> slots_;
    mutable std::vector<Ref> unindexed_;
};

}  // namespace tesselwick
