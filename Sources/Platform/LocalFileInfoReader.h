#pragma once

#include "Files/FileInfoReader.h"

namespace tesselwick {

// Reads FileInfo from the local file system: statx for sizes, dates and the
// inode, our type table for the content type, "user.xdg.tags" for tags and
// image headers for pixel sizes. Stateless; any thread may use it.
class LocalFileInfoReader : public FileInfoReader {
public:
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name,
                                      std::string path) const override;
};

}  // namespace tesselwick
