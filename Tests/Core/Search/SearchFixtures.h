/*
 * Builds file cards with predictable ids and paths, so a test can name the file it expects by its
 * number alone.
 */
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/UUID.h"
#include "Layout/FileRef.h"

namespace tesselwick::testing {

inline UUID numberedID(int n) {
    // Thirty-six characters and the closing NUL; twelve padded digits hold any non-negative int.
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return *UUID::parse(text);
}

// A file card named `name` in /Users/me/Files unless a path is given.
inline FileRef fileNamed(const std::string& name, int number = 0, std::vector<std::string> tags = {},
                         std::string path = {}) {
    FileRef file;
    file.id = numberedID(number);
    file.info.name = name;
    file.info.path = path.empty() ? "/Users/me/Files/" + name : path;
    file.info.tags = std::move(tags);
    file.info.modified = Date{0};
    return file;
}

}  // namespace tesselwick::testing
