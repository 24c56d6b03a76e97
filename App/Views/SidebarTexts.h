/*
 * Holds the sidebar's and search panel's visible strings as compile-time constants, with no logic.
 * Being inline constexpr, each has one definition however many source files include the header.
 * Some entries are whole texts and others are pieces to be joined with a name or number, so their
 * spaces are part of the text. Several contain non-ASCII characters, so they have to be read as
 * UTF-8, as QString does with a const char*.
 */
#pragma once

// The texts of the sidebar's library rows and board sections, and of the
// search results panel. Shortcuts are kept apart, in Qt's portable key text.
namespace tesselwick::SidebarTexts {

inline constexpr const char* kAllFiles = "All Files";
inline constexpr const char* kInbox = "Inbox";
inline constexpr const char* kRecent = "Recent";
inline constexpr const char* kShelf = "Shelf";
inline constexpr const char* kInboxHelp =
    "New files wait here. Right-click to have them sorted into groups automatically.";
inline constexpr const char* kRecentHelp = "Files changed in the past week";
inline constexpr const char* kShelfHelp = "Files you're using now, at the edge of the screen";
inline constexpr const char* kShelfKeys = "Ctrl+Alt+S";
inline constexpr const char* kNewFiles = "New Files";
inline constexpr const char* kCollectInInbox = "Collect in Inbox";
inline constexpr const char* kSortAutomatically = "Sort Automatically";

inline constexpr const char* kFolders = "Folders";
inline constexpr const char* kGroups = "Groups";
inline constexpr const char* kTypes = "Types";
inline constexpr const char* kTags = "Tags";
inline constexpr const char* kAddFolder = "Add Folder…";
inline constexpr const char* kNeedsAccessHelp = "Tesselwick can't read this folder. Click to grant access again.";
inline constexpr const char* kIncludeSubfolders = "Include Subfolders";
inline constexpr const char* kRevealInFileManager = "Reveal in File Manager";
inline constexpr const char* kGrantAccessAgain = "Grant Access Again…";
inline constexpr const char* kRemoveFromBoard = "Remove from Board";
inline constexpr const char* kUntitled = "Untitled";

// The two halves of a quoted name: set around Work they read In “Work”.
inline constexpr const char* kScopePrefix = "In “";
inline constexpr const char* kScopeSuffix = "”";
inline constexpr const char* kSearchWholeBoard = "Search the whole board";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kInContents = "In contents";
inline constexpr const char* kRelated = "Related";
// Ends in a separator and a space so that more text can follow directly, unlike kRelated, which
// stands alone.
inline constexpr const char* kRelatedPrefix = "Related · ";
inline constexpr const char* kSimilarTo = "Similar to ";
inline constexpr const char* kUnknownFile = "file";
inline constexpr const char* kTypeToSearchGroup = "Type to search this group";
inline constexpr const char* kNoMatches = "No matches";
// Complete because the suffix below is plural: 1 takes this text, while 2 joined with the suffix
// reads "2 matches".
inline constexpr const char* kOneMatch = "1 match";
inline constexpr const char* kMatchesSuffix = " matches";

}  // namespace tesselwick::SidebarTexts
