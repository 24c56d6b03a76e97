#pragma once

#include <string>

#include "Files/FileInfo.h"

namespace tesselwick::testing {

// A file's info as the signal readers use it: path, name, category and size.
inline FileInfo fileInfo(const std::string& path, FileCategory category, std::int64_t size = 100) {
    FileInfo info;
    info.path = path;
    info.name = path.substr(path.rfind('/') + 1);
    info.category = category;
    info.size = size;
    return info;
}

}  // namespace tesselwick::testing
