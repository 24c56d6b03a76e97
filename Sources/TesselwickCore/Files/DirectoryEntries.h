#pragma once

#include <dirent.h>

#include <memory>
#include <string>
#include <vector>

namespace tesselwick {

// Reading folders for a scan: open directories relative to their parent and
// their visible entries in a fixed order.

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Opens `name` in the open directory `directoryFD` (AT_FDCWD for a path) as a
// directory; `extraFlags` adds O_NOFOLLOW where a link must not be entered.
Directory openDirectory(int directoryFD, const char* name, int extraFlags);

// The names of the visible entries (no leading ".") in plain text order;
// canonically equal names fall back to their bytes, so the order never
// depends on the directory's own.
std::vector<std::string> sortedVisibleNames(DIR* directory);

// `name` inside the folder at `parent`.
std::string childPath(const std::string& parent, const std::string& name);

}  // namespace tesselwick
