#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Files/FileCategory.h"

namespace tesselwick::ClusterNamer {

// One file of a cluster: its keywords (repetitions allowed) and its kind.
struct Member {
    std::vector<std::string> words;
    FileCategory category = FileCategory::other;

    friend bool operator==(const Member&, const Member&) = default;
};

// Up to two keywords frequent in the cluster and rare in the others, with the
// dominant kind in brackets when most members share it; one name per cluster,
// repeated names numbered ("Images", "Images 2", …).
std::vector<std::string> names(const std::vector<std::vector<Member>>& clusters);

// One cluster's name. `documentFrequency` counts, per word, the members of all
// clusters in which it occurs; `total` is at least 1.
std::string name(const std::vector<Member>& members, const std::unordered_map<std::string, int>& documentFrequency,
                 double total, const std::unordered_set<std::string>& excluded);

}  // namespace tesselwick::ClusterNamer
