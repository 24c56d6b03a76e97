#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "Files/FileInfo.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// How the cards inside a group can be sorted.
enum class GroupSort { name, dateModified, kind, size };

inline constexpr std::array<GroupSort, 4> kAllGroupSorts{
    GroupSort::name, GroupSort::dateModified, GroupSort::kind, GroupSort::size};

// The stored text: the case name.
std::string_view text(GroupSort sort);
// Exact match of the stored text.
std::optional<GroupSort> parseGroupSort(std::string_view text);
// Menu title: "Name", "Date Modified", "Kind", "Size".
std::string_view title(GroupSort sort);

// A card and its file information, when it has any.
struct GroupSortEntry {
    UUID id;
    std::optional<FileInfo> info;
};

// The ids in sorted order: entries with info sorted stably by the rule of
// `sort`, then the entries without info in their input order.
std::vector<UUID> order(GroupSort sort, const std::vector<GroupSortEntry>& entries);

}  // namespace tesselwick
