/*
 * Wording for the first board's name, the board deletion question and the folder chooser, held as
 * compile-time views except for the one message that is built around a board's name.
 */
#pragma once

#include <string>
#include <string_view>

// The application model's own texts, shared with its tests.
namespace tesselwick::AppModelTexts {

inline constexpr std::string_view firstBoardName = "My Files";

// Returns an owning string because the name is spliced in: "Work" gives “Work” inside the curly
// quotes.
inline std::string deleteMessage(std::string_view boardName) {
    return "Delete the board “" + std::string(boardName) + "”?";
}
inline constexpr std::string_view deleteInformative =
    "Its layout, regions, and notes will be deleted. Your files are not touched.";
inline constexpr std::string_view deleteButton = "Delete Board";
inline constexpr std::string_view cancelButton = "Cancel";

inline constexpr std::string_view chooseFoldersMessage =
    "Choose folders to show on the board. Tesselwick only reads them; files stay where they are.";

}  // namespace tesselwick::AppModelTexts
