/*
 * Holds the wheel's fixed texts and builds the one that depends on a number. The constants are
 * views of string literals, valid for the whole run of the program, and `inline` gives all sources
 * that include the header the same objects.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The action wheel's user texts.
namespace tesselwick::WheelTexts {

inline constexpr std::string_view formatsHint = "Drop to convert · Hold Alt for tools";
inline constexpr std::string_view toolsHint = "Drop to edit · Release Alt for formats";
inline constexpr std::string_view groupHint = "Drop on an action";
inline constexpr std::string_view untitled = "Untitled";
inline constexpr std::string_view quickLook = "Quick Preview";
inline constexpr std::string_view search = "Search";
inline constexpr std::string_view color = "Color";
inline constexpr std::string_view nameWithAI = "Name with AI";
inline constexpr std::string_view sort = "Sort";
inline constexpr std::string_view showInFileManager = "Show in File Manager";
inline constexpr std::string_view pinToShelf = "Pin to Shelf";
inline constexpr std::string_view sortWithAI = "Sort with AI";
inline constexpr std::string_view allowAISorting = "Allow AI Sorting";
inline constexpr std::string_view dontSortWithAI = "Don't sort with AI";
inline constexpr std::string_view expand = "Expand";
inline constexpr std::string_view collapse = "Collapse";
// The trailing space belongs to the text, so a word can be appended directly.
inline constexpr std::string_view sortBy = "By ";
inline constexpr std::string_view aiSortRules = "AI Sort Rules…";

// "1 file", else the count and " files".
inline std::string count(std::size_t files) {
    // Only 1 takes the singular: 0 gives "0 files" and 2 gives "2 files".
    return files == 1 ? std::string("1 file") : std::to_string(files) + " files";
}

}  // namespace tesselwick::WheelTexts
