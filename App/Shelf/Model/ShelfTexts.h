/*
 * Holds the Shelf's fixed strings in one place: the log category, the defaults key, symbol names
 * and the English texts shown to the user. As inline constants they can be included from several
 * sources without duplicate definitions.
 */
#pragma once

namespace tesselwick::ShelfTexts {

inline constexpr const char* kLogCategory = "Shelf";
// Pins are saved and loaded under this key; changing it leaves pins already stored unread.
inline constexpr const char* kDefaultsKey = "shelfPins";
inline constexpr const char* kStatusItemSymbol = "tray.full";
inline constexpr const char* kStatusItemDescription = "Tesselwick Shelf";
// The shortcut is written out here and again in kClose, so a change has to reach both.
inline constexpr const char* kStatusItemToolTip = "Tesselwick Shelf (Ctrl+Alt+S)";

inline constexpr const char* kPinnedTitle = "Pinned";
inline constexpr const char* kRecentTitle = "Recent";
inline constexpr const char* kInboxTitle = "Inbox";
inline constexpr const char* kUntitledGroup = "Untitled";
inline constexpr const char* kPinnedSymbol = "pin";
inline constexpr const char* kRecentSymbol = "clock";
inline constexpr const char* kInboxSymbol = "tray";

// The Shelf's content.
inline constexpr const char* kNoBoard = "Open a board to see its files here.";
inline constexpr const char* kSearchPlaceholder = "Search";
inline constexpr const char* kKeepOpen = "Keep the Shelf open";
inline constexpr const char* kTuckAway = "Let the Shelf tuck away";
inline constexpr const char* kClose = "Close (Ctrl+Alt+S)";
// The two halves enclose the text between curly quotes: with cat between them, No files match
// “cat”.
inline constexpr const char* kNoMatchesBefore = "No files match \u201c";
inline constexpr const char* kNoMatchesAfter = "\u201d.";
inline constexpr const char* kPinnedEmpty = "Drop files here to keep them handy.";
inline constexpr const char* kNothingHere = "Nothing here yet.";
inline constexpr const char* kFoldersHeader = "Folders";
inline constexpr const char* kGroupsHeader = "Groups";

}  // namespace tesselwick::ShelfTexts
