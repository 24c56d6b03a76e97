/*
 * Buckets the files by category in a map, ranks the buckets, and turns each into a titled group
 * whose members sortedByName orders.
 */
#include <algorithm>
#include <map>

#include "Layout/Grouping.h"

namespace tesselwick::Grouping {

std::vector<LayoutGroup> byType(std::span<const FileRef> files) {
    // Pointers into the caller's span avoid copying files. A bucket exists only once a file lands
    // in it, so empty input gives no groups.
    std::map<FileCategory, std::vector<const FileRef*>> byCategory;
    for (const FileRef& file : files) byCategory[file.info.category].push_back(&file);

    std::vector<std::pair<FileCategory, std::vector<const FileRef*>>> groups(byCategory.begin(),
                                                                             byCategory.end());
    // Stored texts are ASCII, so byte order is their plain text order.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        // With sizes 2, 5 and 2, the 5 leads and the stored texts order the two pairs.
        if (a.second.size() != b.second.size()) return a.second.size() > b.second.size();
        return text(a.first) < text(b.first);
    });

    std::vector<LayoutGroup> result;
    for (const auto& [category, members] : groups) {
        result.push_back({std::string(displayName(category)), sortedByName(members), std::nullopt});
    }
    return result;
}

}  // namespace tesselwick::Grouping
