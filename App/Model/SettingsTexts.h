#pragma once

#include <string_view>

// The settings' own texts, shared by the model, the settings window and tests.
namespace tesselwick::SettingsTexts {

inline constexpr std::string_view onDeviceNamingTitle = "The on-device model (on this computer)";
inline constexpr std::string_view keywordNamingTitle = "Keywords only";
inline constexpr std::string_view cloudNamingTitle = "Anthropic API (cloud)";

// The naming plan's label for the on-device namer, used inside sentences.
inline constexpr std::string_view onDeviceNamingLabel = "the on-device model";

}  // namespace tesselwick::SettingsTexts
