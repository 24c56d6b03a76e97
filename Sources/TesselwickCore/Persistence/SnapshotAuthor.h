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

// Whether a name reads as "You" or "Automatic sorting" once trimmed of
// Unicode white space and case-folded.
bool readsAsReserved(std::string_view name);
// An agent's display name as an author: one that reads as a reserved name
// becomes "An AI app", so a client cannot pass as the user or the sorter.
std::string agent(std::string_view displayName);

}  // namespace SnapshotAuthor

}  // namespace tesselwick
