/*
 * Builds the sentences and labels from fixed constants and small functions that put counts and
 * names into them. The functions return new strings and keep no state. Names that also appear as
 * snapshot authors are taken from SnapshotAuthor, so both places show the same wording.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Persistence/SnapshotAuthor.h"

// The user texts of laying out, organizing by map, renaming with AI and
// sorting the Inbox.
namespace tesselwick::OrganizeTexts {

inline constexpr std::string_view you = SnapshotAuthor::you;
// The space at the end is part of the text, since a name is appended directly; the same holds for
// layoutBy and namingFailed.
inline constexpr std::string_view beforeLayOutBy = "Before Lay Out by ";
inline constexpr std::string_view layoutBy = "Layout by ";
inline constexpr std::string_view needTwoFiles =
    "Add at least two files to lay out. Files inside regions you made are left where they are.";
inline constexpr std::string_view sortWithRules = "Sort with AI Rules";
inline constexpr std::string_view nothingToSort =
    "No files need sorting. Protected and manually created groups stay where they are.";
inline constexpr std::string_view organizeByMap = "Organize by Map";
inline constexpr std::string_view clustering = "Clustering…";

// Lowers the strategy's title to fit inside a sentence: 12 files, “Kind” and 3 groups give
// “Arranged 12 files by kind into 3 groups.”
inline std::string arranged(std::size_t files, std::string_view strategy, std::size_t groups) {
    std::string lower(strategy);
    // Changes A to Z alone, whatever the locale, so the bytes of other UTF-8 letters stay intact.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return "Arranged " + std::to_string(files) + " files by " + lower + " into " + std::to_string(groups) +
           " groups.";
}
inline std::string filedByRules(std::size_t files) {
    return "Filed " + std::to_string(files) + " files using your rules.";
}
inline std::string reading(std::size_t files) {
    return "Reading " + std::to_string(files) + " files on this computer…";
}

}  // namespace tesselwick::OrganizeTexts

namespace tesselwick::OrganizeTexts {

inline constexpr std::string_view beforeSortingInbox = "Before sorting the Inbox";
inline constexpr std::string_view automaticSorting = SnapshotAuthor::automaticSorting;
inline constexpr std::string_view sortInbox = "Sort Inbox";
inline constexpr std::string_view nothingLooksLikeAGroup = "Nothing in the Inbox looks like an existing group yet.";

inline std::string sortingInbox(std::size_t files) {
    return "Sorting " + std::to_string(files) + " Inbox files on this computer…";
}
// Adds a clause only for a count above zero and the full stop last. With 3 filed of 10, 1 made and
// 6 left it reads “Filed 3 of 10 Inbox files into existing groups, made 1 new group, 6 left in the
// Inbox.” With nothing made or left, the first clause stands alone.
inline std::string sortedInbox(std::size_t filed, std::size_t total, std::size_t made, std::size_t left) {
    std::string message = "Filed " + std::to_string(filed) + " of " + std::to_string(total) +
                          " Inbox files into existing groups";
    if (made > 0) message += ", made " + std::to_string(made) + (made == 1 ? " new group" : " new groups");
    if (left > 0) message += ", " + std::to_string(left) + " left in the Inbox";
    return message + ".";
}

}  // namespace tesselwick::OrganizeTexts

namespace tesselwick::OrganizeTexts {

inline constexpr std::string_view chooseANamer =
    "Choose the on-device model or a cloud provider for group names in Settings > AI.";
inline constexpr std::string_view onDeviceUnavailable =
    "The on-device model isn’t available on this computer. Turn it on in your system settings, or choose another "
    "namer in Settings > AI.";
inline constexpr std::string_view addFilesFirst = "Add files to the region first.";
inline constexpr std::string_view group = "Group";
inline constexpr std::string_view renameWithAI = "Rename with AI";
inline constexpr std::string_view namingFailed = "Naming failed: ";

inline std::string naming(std::string_view name, std::string_view label) {
    // The views are copied into strings because a string literal and a string_view can't be joined
    // with +.
    return "Naming “" + std::string(name) + "” with " + std::string(label) + "…";
}
inline std::string noUsableName(std::string_view label) {
    return std::string(label) + " didn’t suggest a usable name.";
}
inline std::string renamedTo(std::string_view name) { return "Renamed to “" + std::string(name) + "”."; }

}  // namespace tesselwick::OrganizeTexts
