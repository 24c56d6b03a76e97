#pragma once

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

inline constexpr std::string_view logCategory = "board";
inline constexpr std::string_view saveFailed = "Tesselwick: save failed: ";
inline constexpr std::string_view historyFailed = "Tesselwick: couldn’t save the arrangement history: ";

}  // namespace BoardControllerTexts

}  // namespace tesselwick
