#include "Files/FileInfoReader.h"

#include <fcntl.h>

namespace tesselwick {

// lstat looks at the path as given; the record carries it standardized.
std::optional<FileInfo> FileInfoReader::read(const std::string& path) const {
    return readEntry(AT_FDCWD, path, standardizedPath(path));
}

}  // namespace tesselwick
