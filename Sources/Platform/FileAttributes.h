#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.h"

namespace tesselwick {

// What the file system says about one directory entry, symbolic links not followed.
struct FileAttributes {
    enum class Kind { regular, directory, symbolicLink, other };

    Kind kind = Kind::other;
    std::int64_t size = 0;
    std::optional<Date> created;  // birth time, where the file system keeps one
    Date modified;
    std::uint64_t inode = 0;

    // statx (AT_SYMLINK_NOFOLLOW) of `name` in the open directory `directoryFD`.
    static std::optional<FileAttributes> read(int directoryFD, const char* name);
};

// The tag names in the "user.xdg.tags" extended attribute, comma-separated, in
// their stored order; empty when there are none. Reads `name` in the open
// directory `directoryFD`, or `path` where the kernel can't read relative to a
// directory. The attribute of a symbolic link itself is read, never its target's.
std::vector<std::string> readFileTags(int directoryFD, const char* name, const char* path);

}  // namespace tesselwick
