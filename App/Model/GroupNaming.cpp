/*
 * Maps each naming choice to its stored text and its settings title, and reads the stored text
 * back.
 */
#include "Model/GroupNaming.h"

#include "Model/SettingsTexts.h"

namespace tesselwick {

std::string_view groupNamingText(GroupNaming naming) {
    switch (naming) {
        case GroupNaming::appleIntelligence: return "appleIntelligence";
        case GroupNaming::keywords: return "keywords";
        case GroupNaming::cloud: return "cloud";
    }
    // Reached only by a value outside the enum.
    return "appleIntelligence";
}

std::string_view groupNamingTitle(GroupNaming naming) {
    switch (naming) {
        case GroupNaming::appleIntelligence: return SettingsTexts::onDeviceNamingTitle;
        case GroupNaming::keywords: return SettingsTexts::keywordNamingTitle;
        case GroupNaming::cloud: return SettingsTexts::cloudNamingTitle;
    }
    return SettingsTexts::onDeviceNamingTitle;
}

// Compares with groupNamingText's own spellings, so the two directions can't drift apart. The
// match is exact, and a new case must join kAllGroupNamings to be found.
std::optional<GroupNaming> parseGroupNaming(std::string_view text) {
    for (GroupNaming naming : kAllGroupNamings) {
        if (groupNamingText(naming) == text) return naming;
    }
    return std::nullopt;
}

}  // namespace tesselwick
