#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Files/FileInfo.h"
#include "Files/FileInfoReader.h"
#include "Files/SourceFolder.h"

namespace tesselwick {

// Lists the files of one source folder, up to a limit.
struct FolderScanner {
    struct Result {
        std::vector<FileInfo> files;
        bool truncated = false;   // stopped at the limit with entries left over
        bool accessible = true;   // the folder could be listed
    };

    // Build output, dependency and tool folders a recursive scan never enters
    // (matched exactly, case included).
    static constexpr std::array<std::string_view, 11> kSkippedDirectoryNames{
        "node_modules", ".git", ".build", "build", "DerivedData", "Pods",
        ".venv", "venv", "__pycache__", "dist", "target",
    };
    static bool isSkippedDirectoryName(std::string_view name);

    std::int64_t limit = 0;

    // Reads only the folder's path and includeSubfolders. Entries are visited in
    // plain text order of their names, folder by folder, so a scan cut short
    // keeps the same files every time. Hidden entries (names starting with ".")
    // are left out, package contents are not walked and symbolic links are
    // listed as entries, never followed.
    Result scan(const SourceFolder& folder, const FileInfoReader& reader) const;
    // The same, with `helperThreads` threads reading subfolders of a recursive
    // scan ahead of the walk; the result does not depend on their number.
    Result scan(const SourceFolder& folder, const FileInfoReader& reader, int helperThreads) const;

    // A few helpers: past that the disk, not the processor, sets the pace.
    static constexpr int kMostHelperThreads = 3;
    static int defaultHelperThreads();
};

}  // namespace tesselwick
