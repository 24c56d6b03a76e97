/*
 * Holds only constants, with no state or logic. They are UTF-8, and several contain curly quotes,
 * an ellipsis or a middle dot, so they must be decoded as UTF-8 and not as Latin-1. Some are
 * fragments to be joined with other text, and their outer spaces and quotes are part of them.
 */
#pragma once

// The fixed texts of the AI sorting rules sheet, the arrangement history
// sheet and the board switcher. Views and tests share them from here.
namespace tesselwick::SheetTexts {

// AI sorting rules.
inline constexpr const char* kRulesTitle = "AI Sorting Rules";
inline constexpr const char* kOnlyInbox = "Only sort new files in the Inbox";
// Quotes the wording of a command in the group's wheel, so the two have to change together.
// Adjacent literals are joined with nothing between them, hence the space at the end of the first.
inline constexpr const char* kManualGroupsHelp =
    "Manual groups keep their existing files and arrangement. Use “Don't sort with AI” in a group's wheel to "
    "also stop AI from adding files to it.";
// Tells users that order decides: with a rule for images above one for names containing "invoice",
// invoice.png follows the image rule.
inline constexpr const char* kRulesOrderHelp =
    "Rules run from top to bottom. The first match wins; unmatched files use on-device similarity.";
inline constexpr const char* kNoRules =
    "No rules yet. Add one to direct matching files into a group or leave them in place.";
inline constexpr const char* kAddRule = "Add Rule";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kSaveRules = "Save Rules";
// Ends in a space, so what is joined to it needs none: "Rule " and "2" give "Rule 2".
inline constexpr const char* kRule = "Rule ";
inline constexpr const char* kMoveUpHelp = "Run this rule earlier";
inline constexpr const char* kMoveUpLabel = "Move rule up";
inline constexpr const char* kMoveDownHelp = "Run this rule later";
inline constexpr const char* kMoveDownLabel = "Move rule down";
inline constexpr const char* kRemoveHelp = "Remove this rule";
inline constexpr const char* kRemoveLabel = "Remove rule";
inline constexpr const char* kMatch = "Match";
inline constexpr const char* kFileTypeMatch = "File type";
inline constexpr const char* kNameContainsMatch = "Filename contains";
inline constexpr const char* kFolderContainsMatch = "Folder path contains";
// The same words as kFileTypeMatch, but a constant of its own, so either can be reworded alone.
inline constexpr const char* kFileTypeLabel = "File type";
inline constexpr const char* kNamePlaceholder = "e.g. invoice";
inline constexpr const char* kFolderPlaceholder = "e.g. /Projects/Client";
inline constexpr const char* kRuleTextLabel = "Rule match text";
inline constexpr const char* kThen = "Then";
inline constexpr const char* kLeaveInPlace = "Leave in place";
inline constexpr const char* kFileInto = "File into ";
inline constexpr const char* kUntitled = "Untitled";
inline constexpr const char* kUnavailableGroup = "Unavailable group (files stay in place)";
inline constexpr const char* kImageCategory = "image";

// Arrangement history.
inline constexpr const char* kHistoryTitle = "Arrangement History";
// The ten minutes and Ctrl+Z are written out here, not taken from a timer or a shortcut; a change
// to either has to be made in this text too.
inline constexpr const char* kHistoryHelp =
    "Tesselwick saves this board’s arrangement before every AI change and layout, and every ten minutes while you "
    "arrange it. Restoring changes only the board, never your files, and Ctrl+Z takes it back.";
inline constexpr const char* kNoHistoryTitle = "No Saved Arrangements Yet";
inline constexpr const char* kNoHistoryDescription = "They appear here as you and your AI apps arrange the board.";
inline constexpr const char* kSaveCurrent = "Save Current Arrangement";
inline constexpr const char* kDone = "Done";
inline constexpr const char* kRestore = "Restore";
inline constexpr const char* kSavedByYou = "Saved by you";
inline constexpr const char* kCaptionSeparator = " · ";

// Board switcher.
inline constexpr const char* kGoToBoard = "Go to board…";
// This and kNewBoardClose are the two halves around a name: with Work between them, they read New
// Board “Work”.
inline constexpr const char* kNewBoardOpen = "New Board “";
inline constexpr const char* kNewBoardClose = "”";
inline constexpr const char* kOpenDetail = "Open";

}  // namespace tesselwick::SheetTexts
