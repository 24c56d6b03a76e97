#pragma once

#include <string_view>

namespace tesselwick {

// The fixed names of the edits the document makes itself, and the title of
// the row that takes unclaimed cards. Shown in menus and shared with tests.
namespace EditNames {
inline constexpr std::string_view removeFolder = "Remove Folder";
inline constexpr std::string_view cardSizes = "Card Sizes";
inline constexpr std::string_view spacing = "Spacing";
inline constexpr std::string_view addRow = "Add Row";
inline constexpr std::string_view backToGrid = "Back to Grid";
inline constexpr std::string_view moreRowTitle = "More";
}  // namespace EditNames

}  // namespace tesselwick
