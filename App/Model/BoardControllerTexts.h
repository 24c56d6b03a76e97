#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesselwick {

// The board controller's own texts: checkpoint labels, edit names, notices,
// alerts and log lines. Views and tests share them from here.
namespace BoardControllerTexts {

inline constexpr std::string_view yourArrangement = "Your arrangement";
inline constexpr std::string_view you = "You";
inline constexpr std::string_view beforeRestoring = "Before restoring ";

inline constexpr std::string_view tidyInbox = "Tidy Inbox";
inline constexpr std::string_view restoreArrangement = "Restore Arrangement";
inline constexpr std::string_view align = "Align";
inline constexpr std::string_view distribute = "Distribute";
inline constexpr std::string_view bringToFront = "Bring to Front";

inline constexpr std::string_view restoredFrom = "Restored the arrangement from ";
inline constexpr std::string_view undoWithShortcut = ". Undo with Ctrl+Z.";
inline constexpr std::string_view sortingRulesFailed = "Couldn’t save sorting rules: ";
inline constexpr std::string_view didNotFinish = " didn’t finish";

// Source folders: the scan status line and the grant-access panel, each
// around the folder's name.
inline std::string readingFolder(std::string_view name) { return "Reading " + std::string(name) + "…"; }
inline std::string cantReadFolder(std::string_view name) {
    return "Can’t read “" + std::string(name) + "”. Use Grant Access in the sidebar.";
}
inline std::string showingTheFirstFiles(std::string_view name, std::size_t count) {
    return std::string(name) + ": showing the first " + std::to_string(count) + " files";
}
inline std::string grantAccessMessage(std::string_view name) {
    return "Choose “" + std::string(name) + "” to let Tesselwick read it again. Your layout is kept.";
}
inline constexpr std::string_view grantAccessPrompt = "Grant Access";

inline constexpr std::string_view logCategory = "board";
inline constexpr std::string_view saveFailed = "Tesselwick: save failed: ";
inline constexpr std::string_view historyFailed = "Tesselwick: couldn’t save the arrangement history: ";

}  // namespace BoardControllerTexts

}  // namespace tesselwick
