#pragma once

#include <optional>
#include <string>

#include "Files/FileInfo.h"

namespace tesselwick {

// Reads FileInfo from the file system. The core scans through this interface;
// the platform library supplies the implementation (types, attributes, tags,
// pixel sizes), so the core needs no platform code. A recursive scan calls it
// from several threads at once.
class FileInfoReader {
public:
    virtual ~FileInfoReader() = default;

    // Reads `name`, an entry of the open directory `directoryFD` (AT_FDCWD for
    // a path), without following a symbolic link at `name`. `path` becomes
    // FileInfo::path. None when the file's attributes can't be read.
    virtual std::optional<FileInfo> readEntry(int directoryFD, const std::string& name,
                                              std::string path) const = 0;

    // Reads the file at `path`.
    std::optional<FileInfo> read(const std::string& path) const;
};

}  // namespace tesselwick
