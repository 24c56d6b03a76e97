/*
 * Holds the steps that groupings share: ordering members by name, making folder titles
 * distinguishable, and testing a directory for signs of a project. The functions keep no state,
 * and only the project test touches the disk.
 */
#include "Layout/Grouping.h"

#include <algorithm>
#include <filesystem>

#include "Foundation/TextOrder.h"
#include "Layout/PathComponents.h"

namespace tesselwick::Grouping {

std::vector<UUID> sortedByName(std::span<const FileRef* const> files) {
    std::vector<const FileRef*> order(files.begin(), files.end());
    // A stable sort is what keeps files with equal names in input order.
    std::stable_sort(order.begin(), order.end(), [](const FileRef* a, const FileRef* b) {
        return localizedStandardLess(a->info.name, b->info.name);
    });
    std::vector<UUID> ids;
    ids.reserve(order.size());
    for (const FileRef* file : order) ids.push_back(file->id);
    return ids;
}

std::vector<UUID> sortedByName(std::span<const FileRef> files) {
    std::vector<const FileRef*> pointers;
    pointers.reserve(files.size());
    for (const FileRef& file : files) pointers.push_back(&file);
    return sortedByName(pointers);
}

std::unordered_map<std::string, std::string> disambiguatedNames(std::span<const std::string> paths) {
    std::unordered_map<std::string, std::size_t> sharing;
    // Counts come from a full first pass, because the first of two clashing paths must already
    // know about the second.
    for (const std::string& path : paths) ++sharing[lastPathComponent(path)];
    std::unordered_map<std::string, std::string> names;
    for (const std::string& path : paths) {
        std::string name = lastPathComponent(path);
        // "/a/src" and "/b/src" become "src - a" and "src - b". A path listed twice counts as
        // sharing too.
        if (sharing[name] > 1) name += " - " + lastPathComponent(containingFolder(path));
        names[path] = std::move(name);
    }
    return names;
}

bool looksLikeProjectRoot(const std::string& directoryPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (std::string_view marker : projectMarkers) {
        // With an error code, a failed check reads as absent instead of throwing, and the next
        // marker is tried.
        if (fs::exists(fs::path(directoryPath + "/" + std::string(marker)), error)) return true;
    }
    fs::directory_iterator entries(directoryPath, error);
    if (error) return false;
    while (entries != fs::directory_iterator()) {
        const std::string name = entries->path().filename().string();
        if (name.ends_with(".xcodeproj") || name.ends_with(".xcworkspace")) return true;
        // Advancing with ++ could throw partway through the listing; this form reports the
        // failure, which ends the search.
        entries.increment(error);
        if (error) break;
    }
    return false;
}

}  // namespace tesselwick::Grouping
