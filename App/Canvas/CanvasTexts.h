/*
 * Keeps the canvas's edit names in one place as compile-time string views, which callers copy into
 * a std::string where they need to own one.
 */
#pragma once

#include <string_view>

namespace tesselwick {

// The undo names and fixed titles of the canvas's own edits.
namespace CanvasTexts {
inline constexpr std::string_view move = "Move";
inline constexpr std::string_view moveItems = "Move Items";
inline constexpr std::string_view resizeRegion = "Resize Region";
inline constexpr std::string_view changeColumns = "Change Columns";
inline constexpr std::string_view addRegion = "Add Region";
inline constexpr std::string_view newRegion = "New Region";
inline constexpr std::string_view connect = "Connect";
inline constexpr std::string_view addStickyNote = "Add Sticky Note";
inline constexpr std::string_view addText = "Add Text";
// Used when a note's or label's text is stored; a region's title goes under renameRegion instead.
inline constexpr std::string_view editText = "Edit Text";
inline constexpr std::string_view renameRegion = "Rename Region";
inline constexpr std::string_view deleteItem = "Delete";
// Stands in for a missing or empty region title when the title editor is laid out.
inline constexpr std::string_view untitled = "Untitled";
}  // namespace CanvasTexts

}  // namespace tesselwick
