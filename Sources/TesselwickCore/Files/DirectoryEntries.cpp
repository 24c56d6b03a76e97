/*
 * Opens folders relative to an open parent descriptor, lists their visible names in a repeatable
 * order and builds child paths. Sorting uses a composed form of each name, but callers get the
 * name's original bytes.
 */
#include "Files/DirectoryEntries.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "Foundation/TextOrder.h"

namespace tesselwick {

Directory openDirectory(int directoryFD, const char* name, int extraFlags) {
    int fd = openat(directoryFD, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
    if (fd < 0) return nullptr;
    DIR* directory = fdopendir(fd);
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    if (!directory) close(fd);
    return Directory(directory);
}

namespace {

struct EntryName {
    std::string sortKey;  // NFC form
    std::string name;
};

}  // namespace

std::vector<std::string> sortedVisibleNames(DIR* directory) {
    std::vector<EntryName> entries;
    while (const dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden, "." and ".."
        // Copied, because a later readdir may overwrite the entry.
        entries.push_back({canonicalComposition(name), std::string(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const EntryName& a, const EntryName& b) {
        if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
        return a.name < b.name;
    });
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (auto& entry : entries) names.push_back(std::move(entry.name));
    return names;
}

std::string childPath(const std::string& parent, const std::string& name) {
    // The root already ends in a slash: "/" and "a" give "/a", not "//a".
    return parent == "/" ? parent + name : parent + "/" + name;
}

}  // namespace tesselwick
