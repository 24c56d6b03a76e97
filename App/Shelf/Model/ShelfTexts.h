#pragma once

namespace tesselwick::ShelfTexts {

inline constexpr const char* kLogCategory = "Shelf";
inline constexpr const char* kDefaultsKey = "shelfPins";
inline constexpr const char* kStatusItemSymbol = "tray.full";
inline constexpr const char* kStatusItemDescription = "Tesselwick Shelf";
inline constexpr const char* kStatusItemToolTip = "Tesselwick Shelf (Ctrl+Alt+S)";

inline constexpr const char* kPinnedTitle = "Pinned";
inline constexpr const char* kRecentTitle = "Recent";
inline constexpr const char* kInboxTitle = "Inbox";
inline constexpr const char* kUntitledGroup = "Untitled";
inline constexpr const char* kPinnedSymbol = "pin";
inline constexpr const char* kRecentSymbol = "clock";
inline constexpr const char* kInboxSymbol = "tray";

}  // namespace tesselwick::ShelfTexts
