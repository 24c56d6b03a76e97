#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Files/FileCategory.h"
#include "Foundation/Date.h"
#include "Foundation/Size.h"

namespace tesselwick {

// Everything the system knows about one file on disk, read once and never stored.
// FileInfoReader (Files/FileInfoReader.h) makes them from the file system.
struct FileInfo {
    std::string path;  // absolute and standardized
    std::string name;  // as the file system reports it, extension included
    std::optional<std::string> typeIdentifier;
    FileCategory category = FileCategory::other;
    std::int64_t size = 0;  // 0 for folders
    std::optional<Date> created;
    std::optional<Date> modified;
    std::optional<std::uint64_t> fileID;  // inode, symbolic links not followed
    bool isDirectory = false;
    bool isPackage = false;
    std::vector<std::string> tags;
    std::optional<Size> pixelSize;  // upright, images and videos only

    // Name of the folder holding the file: b for /a/b/c.txt, "/" for /c.txt.
    std::string parentFolder() const;
    // Text after the last "." of the last component, lower-cased; empty when none.
    std::string fileExtension() const;

    friend bool operator==(const FileInfo&, const FileInfo&) = default;
};

// The path with "." and ".." resolved and no trailing slash.
std::string standardizedPath(const std::string& path);
// The path extension of a name or path, lower-cased.
std::string pathExtension(std::string_view path);

}  // namespace tesselwick
