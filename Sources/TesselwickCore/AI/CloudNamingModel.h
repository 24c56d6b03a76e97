#pragma once

#include <string_view>

namespace tesselwick {

// The cloud naming model used until the user picks another.
inline constexpr std::string_view kDefaultCloudNamingModel = "claude-haiku-4-5-20251001";

}  // namespace tesselwick
