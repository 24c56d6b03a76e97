/*
 * Turns an appearance into its stored text or its display title, and stored text back into an
 * appearance by comparing it with each case's text.
 */
#include "Model/AppAppearance.h"

namespace tesselwick {

std::string_view appAppearanceText(AppAppearance appearance) {
    switch (appearance) {
        case AppAppearance::system: return "system";
        case AppAppearance::light: return "light";
        case AppAppearance::dark: return "dark";
    }
    // Reached only by a value outside the enum, which reads as the system look.
    return "system";
}

std::string_view appAppearanceTitle(AppAppearance appearance) {
    switch (appearance) {
        case AppAppearance::system: return "System";
        case AppAppearance::light: return "Light";
        case AppAppearance::dark: return "Dark";
    }
    return "System";
}

std::optional<AppAppearance> parseAppAppearance(std::string_view text) {
    // The match is exact and case-sensitive: "dark" parses, "Dark" gives nullopt.
    for (AppAppearance appearance : kAllAppAppearances) {
        if (appAppearanceText(appearance) == text) return appearance;
    }
    return std::nullopt;
}

}  // namespace tesselwick
