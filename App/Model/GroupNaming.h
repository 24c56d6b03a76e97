#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// Which namer names new groups; stored as its case name.
enum class GroupNaming { appleIntelligence, keywords, cloud };

inline constexpr std::array<GroupNaming, 3> kAllGroupNamings{GroupNaming::appleIntelligence, GroupNaming::keywords,
                                                              GroupNaming::cloud};

std::string_view groupNamingText(GroupNaming naming);
// The settings pane's titles.
std::string_view groupNamingTitle(GroupNaming naming);
std::optional<GroupNaming> parseGroupNaming(std::string_view text);

}  // namespace tesselwick
