/*
 * Makes one group per containing folder, collecting the files by folder path and then ordering
 * both the groups and the files in them by name.
 */
#include <algorithm>
#include <unordered_map>

#include "Foundation/TextOrder.h"
#include "Layout/Grouping.h"
#include "Layout/PathComponents.h"

namespace tesselwick::Grouping {

std::vector<LayoutGroup> byFolder(std::span<const FileRef> files) {
    std::vector<std::string> folders;  // in order of first appearance
    std::unordered_map<std::string, std::vector<const FileRef*>> members;
    for (const FileRef& file : files) {
        std::string folder = containingFolder(file.info.path);
        auto& list = members[folder];
        // An empty list means the folder is new, since each visit adds a file; so each folder is
        // listed once.
        if (list.empty()) folders.push_back(folder);
        list.push_back(&file);
    }
    const auto names = disambiguatedNames(folders);
    // Sorts the paths by their display names but keeps them as paths, which are the keys to both
    // maps.
    std::stable_sort(folders.begin(), folders.end(), [&](const std::string& a, const std::string& b) {
        return localizedStandardLess(names.at(a), names.at(b));
    });

    std::vector<LayoutGroup> result;
    for (const std::string& folder : folders) {
        result.push_back({names.at(folder), sortedByName(members.at(folder)), std::nullopt});
    }
    return result;
}

}  // namespace tesselwick::Grouping
