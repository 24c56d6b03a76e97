/*
 * Gathers wording, key sequences and a key prefix as constants; nothing here runs. An action's
 * label, its longer help and its keys share a stem, with Help or Keys added, so that ZoomControl,
 * for one, can pass a label and its keys together. Some texts hold characters outside ASCII, so
 * their bytes must be read as UTF-8 when they become a QString.
 */
#pragma once

// The main window's own texts. Shortcuts are kept apart, in Qt's portable
// key text; shortcutText writes them as the desktop does.
namespace tesselwick::WindowTexts {

inline constexpr const char* kAppName = "Tesselwick";
inline constexpr const char* kNoBoardTitle = "No Board Open";
inline constexpr const char* kNoBoardDescription = "Create a board to lay out your files.";
inline constexpr const char* kNewBoard = "New Board";
inline constexpr const char* kUntitledBoard = "Untitled Board";
inline constexpr const char* kLibraryErrorTitle = "Can’t open the board library";

inline constexpr const char* kSearchPlaceholder = "Search files";
inline constexpr const char* kToolPickerTitle = "Tool";

inline constexpr const char* kAddFolder = "Add Folder";
inline constexpr const char* kAddFolderHelp = "Add a folder to this board";
inline constexpr const char* kAddToBoard = "Add to Board";
inline constexpr const char* kLayOutBy = "Lay Out By";
inline constexpr const char* kLayOutByHelp = "Arrange files into groups by type, date, folder, project, or similarity";
inline constexpr const char* kOrganizeByMap = "Organize by Map";
inline constexpr const char* kOrganizeByMapHelp = "Arrange files so similar ones sit together, on this computer";
inline constexpr const char* kOrganizeByMapKeys = "Ctrl+Shift+M";
inline constexpr const char* kHistory = "Arrangement History";
inline constexpr const char* kHistoryHelp = "Bring back an earlier arrangement of this board";
inline constexpr const char* kHistoryKeys = "Ctrl+Alt+Z";
inline constexpr const char* kSortOptions = "AI Sort Options";
inline constexpr const char* kSortOptionsHelp = "Set rules and choose what AI sorting can change";
inline constexpr const char* kSortInboxWithAI = "Sort Inbox with AI";
inline constexpr const char* kSortingRules = "AI Sorting Rules…";

inline constexpr const char* kZoomOut = "Zoom Out";
// The plus only joins; the minus at the end is the key to press.
inline constexpr const char* kZoomOutKeys = "Ctrl+-";
inline constexpr const char* kActualSize = "Actual Size";
inline constexpr const char* kActualSizeKeys = "Ctrl+1";
inline constexpr const char* kZoomIn = "Zoom In";
// The key is the equals sign, which shares a key with plus on many layouts, so no Shift is needed.
inline constexpr const char* kZoomInKeys = "Ctrl+=";
inline constexpr const char* kZoomToFit = "Zoom to Fit";
inline constexpr const char* kZoomToFitKeys = "Ctrl+0";

// One file needs a whole sentence of its own, since the suffix below is plural.
inline constexpr const char* kOneNewFile = "1 new file in the Inbox";
// Starts with a space so that a count can stand directly before it: 3 gives "3 new files in the
// Inbox".
inline constexpr const char* kNewFilesSuffix = " new files in the Inbox";
inline constexpr const char* kShow = "Show";
inline constexpr const char* kSortWithAI = "Sort with AI";
inline constexpr const char* kSortWithAIHelp = "File Inbox cards into your most similar groups, on this computer";
inline constexpr const char* kSortWithAIKeys = "Ctrl+Shift+I";
inline constexpr const char* kStop = "Stop";
inline constexpr const char* kRevealInFileManager = "Reveal in File Manager";

inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kUndo = "Undo";
inline constexpr const char* kKeepLayout = "Keep Layout";
inline constexpr const char* kOK = "OK";

inline constexpr const char* kBoards = "Boards";
inline constexpr const char* kGoToBoardHelp = "Go to Board";
inline constexpr const char* kGoToBoardKeys = "Ctrl+K";
// The ellipsis marks, by desktop custom, a command that asks for something before it acts;
// kRenameButton has none.
inline constexpr const char* kRename = "Rename…";
inline constexpr const char* kDeleteBoard = "Delete Board…";
inline constexpr const char* kRenameBoard = "Rename Board";
inline constexpr const char* kRenameButton = "Rename";
inline constexpr const char* kNamePlaceholder = "Name";
// Ends in a space so that a section's name can follow: with kBoards it reads "Show Boards".
inline constexpr const char* kShowSection = "Show ";
inline constexpr const char* kHideSection = "Hide ";
inline constexpr const char* kCollapsed = "Collapsed";
inline constexpr const char* kExpanded = "Expanded";
// Not display text but the start of a key; the dot parts it from the name appended to it.
inline constexpr const char* kCollapsedKeyPrefix = "sidebarCollapsed.";

// In Qt the ampersand makes E the menu's mnemonic and is not itself part of the visible title.
inline constexpr const char* kEditMenu = "&Edit";

}  // namespace tesselwick::WindowTexts
