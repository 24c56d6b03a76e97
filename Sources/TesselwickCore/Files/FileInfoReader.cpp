#include "Files/FileInfoReader.h"

#include <fcntl.h>

#include <filesystem>

namespace tesselwick {

// lstat looks at the path as given; the record carries it standardized.
std::optional<FileInfo> FileInfoReader::read(const std::string& path) const {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return readEntry(AT_FDCWD, path, standardizedPath(error ? path : absolute.string()));
}

}  // namespace tesselwick
