/*
 * Holds the wording of the empty board, the tips and their finale as inline constants, so every
 * source that includes them shares one definition.
 */
#pragma once

namespace tesselwick::WelcomeTexts {

inline constexpr const char* kEmptyBoardSentence =
    "Your board is empty. Add a folder and every file becomes a card you can arrange.";
inline constexpr const char* kAddAFolder = "Add a Folder";
inline constexpr const char* kDropHint = "or drop files anywhere";

inline constexpr const char* kNextTip = "Next tip";
inline constexpr const char* kSkipAll = "Skip All";
inline constexpr const char* kFinaleTitle = "You're all set";
inline constexpr const char* kFinaleDetail = "The board is yours to arrange";

}  // namespace tesselwick::WelcomeTexts
