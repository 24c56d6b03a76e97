/*
 * Lists the entries of one folder through a FileInfoReader, with two routes behind one open
 * directory. A flat scan reads the names here one after another and stops at the limit; a
 * recursive one is handed to a FolderWalk, which reads subfolders with helper threads and returns
 * the files in walk order.
 */
#include "Files/FolderScanner.h"

#include <fcntl.h>

#include <algorithm>
#include <thread>

#include "Files/DirectoryEntries.h"
#include "Files/FolderWalk.h"

namespace tesselwick {

namespace {

// Folders are listed as entries here too, since nothing is descended into. An entry the reader
// can't read is left out and doesn't count towards the limit.
FolderScanner::Result scanTopLevel(DIR* directory, const std::string& path, std::int64_t limit,
                                   const FileInfoReader& reader) {
    FolderScanner::Result result;
    const int fd = dirfd(directory);
    for (const auto& name : sortedVisibleNames(directory)) {
        // Tested before the next name is read, so a folder with exactly `limit` entries is not
        // reported as truncated.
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

int FolderScanner::defaultHelperThreads() {
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns the resulting
    // -1 into 0 helpers. Eight cores give 7, cut to 3.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, kMostHelperThreads);
}

FolderScanner::Result FolderScanner::scan(const SourceFolder& folder, const FileInfoReader& reader) const {
    return scan(folder, reader, defaultHelperThreads());
}

FolderScanner::Result FolderScanner::scan(const SourceFolder& folder, const FileInfoReader& reader,
                                          int helperThreads) const {
    const std::string root = standardizedPath(folder.path);
    // The chosen folder itself may be a link the user picked; nothing below it is followed.
    Directory directory = openDirectory(AT_FDCWD, root.c_str(), 0);
    if (!directory) return Result{{}, false, false};
    if (!folder.includeSubfolders) return scanTopLevel(directory.get(), root, limit, reader);

    FolderWalk walk(limit, reader, helperThreads);
    // Ownership becomes shared because subfolders are opened relative to this directory, which has
    // to stay open until they are.
    const bool complete = walk.walk(std::shared_ptr<DIR>(directory.release(), DirectoryCloser()), root);
    return Result{walk.takeFiles(), !complete, true};
}

}  // namespace tesselwick
