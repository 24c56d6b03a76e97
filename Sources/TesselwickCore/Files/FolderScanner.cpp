#include "Files/FolderScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

Directory openDirectory(int directoryFD, const char* name, int extraFlags) {
    int fd = openat(directoryFD, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
    if (fd < 0) return nullptr;
    DIR* directory = fdopendir(fd);
    if (!directory) close(fd);
    return Directory(directory);
}

struct EntryName {
    std::string sortKey;  // NFC form
    std::string name;
};

// Names in plain text order; canonically equal names fall back to their bytes
// so the order never depends on the directory's own order.
std::vector<std::string> sortedVisibleNames(DIR* directory) {
    std::vector<EntryName> entries;
    while (const dirent* entry = readdir(directory)) {
        std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;  // hidden, "." and ".."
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
    return parent == "/" ? parent + name : parent + "/" + name;
}

class RecursiveWalk {
public:
    RecursiveWalk(std::int64_t limit, const FileInfoReader& reader) : limit_(limit), reader_(reader) {}

    // Depth first, each folder's entries in name order. False once the limit cut it short.
    bool walk(DIR* directory, const std::string& path) {
        const int fd = dirfd(directory);
        for (const auto& name : sortedVisibleNames(directory)) {
            const std::string entryPath = childPath(path, name);
            auto info = reader_.readEntry(fd, name, entryPath);
            if (!info) continue;
            if (!info->isDirectory || info->isPackage) {
                if (static_cast<std::int64_t>(files_.size()) >= limit_) return false;
                files_.push_back(std::move(*info));
                continue;
            }
            if (FolderScanner::isSkippedDirectoryName(info->name)) continue;
            // O_NOFOLLOW: a folder swapped for a link after it was read is not entered.
            Directory child = openDirectory(fd, name.c_str(), O_NOFOLLOW);
            if (child && !walk(child.get(), entryPath)) return false;
        }
        return true;
    }

    std::vector<FileInfo> takeFiles() { return std::move(files_); }

private:
    std::int64_t limit_;
    const FileInfoReader& reader_;
    std::vector<FileInfo> files_;
};

FolderScanner::Result scanTopLevel(DIR* directory, const std::string& path, std::int64_t limit,
                                   const FileInfoReader& reader) {
    FolderScanner::Result result;
    const int fd = dirfd(directory);
    for (const auto& name : sortedVisibleNames(directory)) {
        if (static_cast<std::int64_t>(result.files.size()) >= limit) {
            result.truncated = true;
            return result;
        }
        if (auto info = reader.readEntry(fd, name, childPath(path, name))) {
            result.files.push_back(std::move(*info));
        }
    }
    return result;
}

}  // namespace

bool FolderScanner::isSkippedDirectoryName(std::string_view name) {
    return std::find(kSkippedDirectoryNames.begin(), kSkippedDirectoryNames.end(), name) !=
           kSkippedDirectoryNames.end();
}

FolderScanner::Result FolderScanner::scan(const SourceFolder& folder, const FileInfoReader& reader) const {
    const std::string root = standardizedPath(folder.path);
    // The chosen folder itself may be a link the user picked; nothing below it is followed.
    Directory directory = openDirectory(AT_FDCWD, root.c_str(), 0);
    if (!directory) return Result{{}, false, false};
    if (!folder.includeSubfolders) return scanTopLevel(directory.get(), root, limit, reader);

    RecursiveWalk walk(limit, reader);
    const bool complete = walk.walk(directory.get(), root);
    return Result{walk.takeFiles(), !complete, true};
}

}  // namespace tesselwick
