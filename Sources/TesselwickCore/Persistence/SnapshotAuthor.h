#pragma once

#include <string>
#include <string_view>

namespace tesselwick {

// The authors of arrangement snapshots. The history tells them apart by their
// text alone, so the two reserved names live here and nowhere else.
namespace SnapshotAuthor {

inline constexpr std::string_view you = "You";
inline constexpr std::string_view automaticSorting = "Automatic sorting";
inline constexpr std::string_view unknownAIApp = "An AI app";

enum class Kind { you, automaticSorting, aiApp };

// Exact text: anything but the two reserved names is an AI app.
Kind kindOf(std::string_view author);

// An agent's display name as an author: one that reads as a reserved name
// once trimmed of white space and case-folded becomes "An AI app", so a
// client cannot pass as the user or the sorter.
std::string agent(std::string_view displayName);

}  // namespace SnapshotAuthor

}  // namespace tesselwick
