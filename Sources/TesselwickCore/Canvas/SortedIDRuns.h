#pragma once

#include <cstddef>
#include <vector>

#include "Foundation/UUID.h"

namespace tesselwick {

// A set of ids gathered from many sorted lists and read in ascending order,
// each once. Each list added is a run of its own, merged with the runs before
// it while they are less than twice as long: a big edit's ids cost a move of
// the list, each id of many small edits a few merge steps, and no addition
// copies everything gathered so far. Each run is over twice the next, so the
// runs hold at most twice the longest: the same ids added again and again,
// each list a little shorter (a shrinking group repacked move after move,
// with no save between), are merged away rather than kept run after run.
class SortedIDRuns {
public:
    // `ids` ascending, each once.
    void add(std::vector<UUID> ids);
    bool empty() const { return runs_.empty(); }
    // Every id, ascending and each once.
    const std::vector<UUID>& ids() const;
    std::vector<UUID> take();
    // The ids the runs hold, those in several runs counted in each.
    std::size_t heldIDs() const;

    // The ids of both, ascending and each once.
    static std::vector<UUID> united(const std::vector<UUID>& a, const std::vector<UUID>& b);

private:
    void mergeLastTwo() const;

    mutable std::vector<std::vector<UUID>> runs_;  // longest first; none empty
};

}  // namespace tesselwick
