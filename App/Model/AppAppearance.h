#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tesselwick {

// The app's light or dark look; stored as its case name.
enum class AppAppearance { system, light, dark };

inline constexpr std::array<AppAppearance, 3> kAllAppAppearances{AppAppearance::system, AppAppearance::light,
                                                                  AppAppearance::dark};

std::string_view appAppearanceText(AppAppearance appearance);
// "System", "Light", "Dark": the settings pane and the Appearance menu show these.
std::string_view appAppearanceTitle(AppAppearance appearance);
std::optional<AppAppearance> parseAppAppearance(std::string_view text);

}  // namespace tesselwick
