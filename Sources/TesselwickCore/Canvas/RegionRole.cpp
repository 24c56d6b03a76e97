/*
 * Converts region roles to text and back; matching is exact, so "Inbox" or empty text parses to
 * nullopt.
 */
#include "Canvas/RegionRole.h"

namespace tesselwick {

std::string_view regionRoleText(RegionRole role) {
    return role == RegionRole::inbox ? "inbox" : "row";
}

std::optional<RegionRole> parseRegionRole(std::string_view text) {
    if (text == "inbox") return RegionRole::inbox;
    if (text == "row") return RegionRole::row;
    return std::nullopt;
}

}  // namespace tesselwick
