#pragma once

#include <optional>
#include <string_view>

namespace tesselwick {

// A region's special role; a region without one is an ordinary group.
enum class RegionRole {
    inbox,  // the one region that receives new files
    row,    // a labelled row inside a group
};

std::string_view regionRoleText(RegionRole role);
std::optional<RegionRole> parseRegionRole(std::string_view text);

}  // namespace tesselwick
