/*
 * Fixed wordings are compile-time string views; wordings that carry a name or a count are small
 * functions that build a new std::string on each call. Several constants are fragments that begin
 * or end with a space or punctuation, so the varying part has to be joined on the matching side.
 * The functions insert their arguments as given, with no check, shortening or change of case, and
 * none of them picks between singular and plural: the caller does that by choosing the text.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Persistence/SnapshotAuthor.h"

namespace tesselwick {

// The board controller's own texts: checkpoint labels, edit names, notices,
// alerts and log lines. Views and tests share them from here.
namespace BoardControllerTexts {

inline constexpr std::string_view yourArrangement = "Your arrangement";
// Refers to the snapshot author's constant instead of repeating the literal, so the two cannot
// drift apart.
inline constexpr std::string_view you = SnapshotAuthor::you;
inline constexpr std::string_view beforeRestoring = "Before restoring ";

inline constexpr std::string_view tidyInbox = "Tidy Inbox";
inline constexpr std::string_view restoreArrangement = "Restore Arrangement";
inline constexpr std::string_view align = "Align";
inline constexpr std::string_view distribute = "Distribute";
inline constexpr std::string_view bringToFront = "Bring to Front";

// Ends in a space so that a name can follow, and the next constant opens with the full stop that
// closes the sentence: “Restored the arrangement from ” + “Monday” + “. Undo with Ctrl+Z.”
inline constexpr std::string_view restoredFrom = "Restored the arrangement from ";
inline constexpr std::string_view undoWithShortcut = ". Undo with Ctrl+Z.";
inline constexpr std::string_view sortingRulesFailed = "Couldn’t save sorting rules: ";
inline constexpr std::string_view didNotFinish = " didn’t finish";

// Source folders: the scan status line and the grant-access panel, each
// around the folder's name.
inline std::string readingFolder(std::string_view name) { return "Reading " + std::string(name) + "…"; }
// The view is copied into a std::string first because + cannot join a literal and a string_view.
inline std::string cantReadFolder(std::string_view name) {
    return "Can’t read “" + std::string(name) + "”. Use Grant Access in the sidebar.";
}
// The count is printed as plain digits: “Photos” and 500 give “Photos: showing the first 500
// files”.
inline std::string showingTheFirstFiles(std::string_view name, std::size_t count) {
    return std::string(name) + ": showing the first " + std::to_string(count) + " files";
}
inline std::string grantAccessMessage(std::string_view name) {
    return "Choose “" + std::string(name) + "” to let Tesselwick read it again. Your layout is kept.";
}
inline constexpr std::string_view grantAccessPrompt = "Grant Access";

// Regions, collapse, delete and colour.
inline constexpr std::string_view group = "Group";
inline constexpr std::string_view expand = "Expand";
inline constexpr std::string_view collapse = "Collapse";
inline constexpr std::string_view removeRow = "Remove Row";
inline constexpr std::string_view removeRows = "Remove Rows";
inline constexpr std::string_view deleteItem = "Delete";
inline constexpr std::string_view deleteItems = "Delete Items";
inline constexpr std::string_view changeColor = "Change Color";

// Files.
inline constexpr std::string_view moveToTrash = "Move to Trash";
inline constexpr std::string_view cancel = "Cancel";
inline constexpr std::string_view trashInformative =
    "The files will be moved to the Trash in the file manager. You can put them back from the Trash.";
inline std::string trashOneFile(std::string_view name) { return "Move “" + std::string(name) + "” to the Trash?"; }
inline std::string trashFiles(std::size_t count) { return "Move " + std::to_string(count) + " items to the Trash?"; }
inline std::string noAppFor(std::string_view name) { return "No app is set to open “" + std::string(name) + "”."; }
// The count is the number of files without an app, not the size of the selection: 2 gives “No app
// is set to open 2 of these files.”
inline std::string noAppForFiles(std::size_t count) {
    return "No app is set to open " + std::to_string(count) + " of these files.";
}
inline constexpr std::string_view someNotTrashed = "Some items couldn’t be moved to the Trash";
inline constexpr std::string_view addFile = "Add File";
inline constexpr std::string_view addFiles = "Add Files";

// Groups and rows.
inline constexpr std::string_view onlyCardGroupsSort = "Only groups of cards can be sorted.";
inline constexpr std::string_view sortBy = "Sort by ";
inline constexpr std::string_view protectGroup = "Protect Group from AI";
inline constexpr std::string_view allowAISorting = "Allow AI Sorting";
// The result owns its characters, so it stays valid after the title behind the view is gone.
inline std::string staysOutOfAISorting(std::string_view title) {
    return "“" + std::string(title) + "” will stay out of AI sorting.";
}
inline std::string aiSortingAllowed(std::string_view title) {
    return "AI sorting is allowed for “" + std::string(title) + "”.";
}
inline constexpr std::string_view oneRow = "One Row";
inline constexpr std::string_view rowsByKind = "Rows by Kind";
inline constexpr std::string_view rowsByMonth = "Rows by Month";
inline constexpr std::string_view undated = "Undated";
inline constexpr std::string_view untitled = "Untitled";
// A date pattern, not a text to show as it stands: the full month name, then the year.
inline constexpr std::string_view monthTemplate = "MMMM yyyy";
inline constexpr std::string_view newRow = "New Row";
// "Before rows by kind in “Photos”".
inline std::string beforeRows(std::string_view loweredPlan, std::string_view group) {
    // The plan must arrive in lower case already. “rows by month” reads as intended inside the
    // sentence, while “Rows by Month” would keep its capitals.
    return "Before " + std::string(loweredPlan) + " in “" + std::string(group) + "”";
}

// Search.
inline std::string readingForSearch(std::size_t done, std::size_t total) {
    return "Reading files for search… " + std::to_string(done) + " of " + std::to_string(total);
}
inline constexpr std::string_view stillReading = "Still reading files. Try again in a moment.";
inline constexpr std::string_view notReadYet = "Tesselwick hasn’t read this file yet.";
inline constexpr std::string_view nothingSimilar = "Nothing on this board looks much like it.";

inline constexpr std::string_view logCategory = "board";
// A prefix, like the next one: the colon and space let the error's own text follow directly.
inline constexpr std::string_view saveFailed = "Tesselwick: save failed: ";
inline constexpr std::string_view historyFailed = "Tesselwick: couldn’t save the arrangement history: ";

}  // namespace BoardControllerTexts

}  // namespace tesselwick
