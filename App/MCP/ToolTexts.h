/*
 * Keeps the wording in two forms: constants for fixed sentences and small functions for sentences
 * that carry a name, key or list. Names and keys go through `quoted`, so they look alike in every
 * message built from them. Fragments that follow an app's name start with a space, and `before`
 * joins them to it to form a label. Nothing here keeps state or checks its input, so callers pass
 * lists and counts already worded.
 */
#pragma once

#include <string>
#include <string_view>

#include "Persistence/SnapshotAuthor.h"

namespace tesselwick {

// What the board tools tell agents and the user: refusals, checkpoint
// labels, edit names and notices. Tests share them from here.
namespace ToolTexts {

// Wraps the text in curly quotes, which take three UTF-8 bytes each: a five-letter ASCII name
// gives 11 bytes. Quotes inside the text are not escaped.
inline std::string quoted(std::string_view text) { return "“" + std::string(text) + "”"; }

// The frame.
inline constexpr std::string_view noBoardOpen = "No board is open in Tesselwick.";
inline constexpr std::string_view boardClosed = "The board was closed in Tesselwick before this finished. Try again.";
inline constexpr std::string_view notAnOrderingTool = "Not an ordering tool.";
// Starts with the full stop that ends the notice before it, so it is appended to a fragment that
// has none of its own.
inline constexpr std::string_view undo = ". Undo with Ctrl+Z.";
inline constexpr std::string_view untitled = "Untitled";
inline constexpr std::string_view inbox = "Inbox";
// Refers to the constant in SnapshotAuthor instead of repeating its text, so the two cannot drift
// apart.
inline constexpr std::string_view unknownAIApp = SnapshotAuthor::unknownAIApp;

// Arguments and lookups.
inline std::string required(std::string_view key) { return quoted(key) + " is required."; }
inline std::string needsAnEntry(std::string_view key) { return quoted(key) + " needs at least one entry."; }
inline constexpr std::string_view nameAFile = "Name at least one file.";
// The number is only wording; the check that refuses longer lists must use the same limit.
inline constexpr std::string_view atMost500Files = "At most 500 files at a time.";
// `listed` is the finished list, separators included; the full stop after it is added here.
inline std::string notFiles(std::string_view listed) {
    return "Not files on the open board: " + std::string(listed) + ". Use ids from list_files or search_files.";
}
inline constexpr std::string_view notIntoTheInbox = "Files can’t be moved into the Inbox.";
inline std::string severalGroups(std::string_view text) {
    return "Several groups are called " + quoted(text) + ". Use its id from list_groups.";
}
inline std::string noGroup(std::string_view text) {
    return "No group is called " + quoted(text) + ". Use list_groups to see them.";
}
// Both parts come from the caller: unknownKind("x", "a, b") gives: Unknown kind “x”. Use one of:
// a, b.
inline std::string unknownKind(std::string_view text, std::string_view kinds) {
    return "Unknown kind " + quoted(text) + ". Use one of: " + std::string(kinds) + ".";
}
inline std::string unknownColor(std::string_view colors) {
    return "Unknown color. Use one of: " + std::string(colors) + ".";
}

// Boards and listings.
inline std::string noBoard(std::string_view text) {
    return "No board is called " + quoted(text) + ". Use list_boards to see them.";
}
inline std::string severalBoards(std::string_view text) {
    return "Several boards are called " + quoted(text) + ". Use its id instead.";
}
inline constexpr std::string_view openedNote =
    "Search and grouping may be incomplete for a few seconds while Tesselwick reads the board.";

// Group tools.
inline constexpr std::string_view groupNameLength = "Give the group a name of 1 to 80 characters.";
inline constexpr std::string_view noGroupMade = "No group was made.";
inline constexpr std::string_view renameGroup = "Rename Group";
// Edit names stand alone, so they start with a capital and no space, unlike the fragments below.
inline std::string moveTo(std::string_view group) { return "Move to " + quoted(group); }
inline std::string newGroup(std::string_view group) { return "New Group " + quoted(group); }
// `files` is a worded count: moved("3 files", "Work") gives " moved 3 files to “Work”". The
// leading space separates it from the app's name.
inline std::string moved(std::string_view files, std::string_view group) {
    return " moved " + std::string(files) + " to " + quoted(group);
}
inline std::string madeTheGroup(std::string_view group) { return " made the group " + quoted(group); }
// Takes the name the group had before, so it must be read before the rename replaces it.
inline std::string renamed(std::string_view old) { return " renamed " + quoted(old); }
inline constexpr std::string_view sortedTheInbox = " sorted the Inbox";

// Ordering tools.
inline constexpr std::string_view thatsARow = "That's a row; give its group (the row's parent in list_groups).";
inline constexpr std::string_view rowsNeeded = "“rows” needs at least one row: {name, files}.";
inline std::string notInThisGroup(std::string_view listed) {
    return "Some files aren't in this group: " + std::string(listed) + ". Move them in first with move_files_to_group.";
}
inline constexpr std::string_view laidOutInRows =
    "This group is laid out in rows. Reorder within a row (its id is in list_groups), or use arrange_rows.";
inline constexpr std::string_view onlyGroupsOfCards = "Only groups of cards can be reordered.";
inline constexpr std::string_view arrangeRowsEdit = "Arrange Rows";
inline constexpr std::string_view reorderEdit = "Reorder";
inline constexpr std::string_view arrangeGroupsEdit = "Arrange Groups";
inline std::string arrangedRowsIn(std::string_view group) { return " arranged rows in " + quoted(group); }
// `rows` includes its noun: arrangedIn("Work", "2 rows") gives " arranged “Work” in 2 rows".
inline std::string arrangedIn(std::string_view group, std::string_view rows) {
    return " arranged " + quoted(group) + " in " + std::string(rows);
}
inline std::string reordered(std::string_view group) { return " reordered " + quoted(group); }
inline constexpr std::string_view arrangedTheGroups = " arranged the groups";
inline constexpr std::string_view arrangedTheBoardsGroups = " arranged the board’s groups";

// History tools.
inline constexpr std::string_view noSavedArrangement = "No saved arrangement has that id. Use list_history.";
inline constexpr std::string_view unreadableArrangement = "That arrangement couldn't be read.";

// Labels begin with this before the app's name.
inline std::string before(std::string_view app, std::string_view what) {
    return "Before " + std::string(app) + std::string(what);
}

}  // namespace ToolTexts

}  // namespace tesselwick
