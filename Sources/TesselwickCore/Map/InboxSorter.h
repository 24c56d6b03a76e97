#pragma once

#include <map>
#include <vector>

#include "Foundation/UUID.h"
#include "Map/MapPoint.h"

namespace tesselwick::InboxSorter {

// Which Inbox files join an existing group and which are left for clustering.
struct Result {
    std::map<UUID, UUID> assignments;  // file id -> group id
    std::vector<UUID> leftovers;       // in Inbox order

    friend bool operator==(const Result&, const Result&) = default;
};

// Sends each Inbox file to its most similar group (cosine to the group's
// centroid) when that similarity is positive and at least `tolerance` times
// the group's cohesion; every other file is a leftover. Groups without
// members are ignored; equal similarities go to the group whose id sorts first.
Result assign(const std::vector<MapPoint>& inbox, const std::map<UUID, std::vector<MapPoint>>& groups,
              float tolerance);

}  // namespace tesselwick::InboxSorter
