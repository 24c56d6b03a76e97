#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/CancelFlag.h"

namespace tesselwick::ScopeWalk {

// One regular file met on the walk; `folder` is its open folder.
struct File {
    int folder;
    const std::string& name;
    const std::string& path;
    const struct stat& status;
};

// Visits the regular files under `scopes` as content search sees them: roots
// in the given order, depth first, names in plain text order; hidden entries,
// build folders and links inside left out. Ends early when `visit` returns
// false or `flag` is raised.
void files(const std::vector<std::string>& scopes, const CancelFlag& flag, const std::function<bool(const File&)>& visit);

// Whether the walk of a root goes to the path `relative` to it: no hidden
// entry on the way, no build folder.
bool isWalked(std::string_view relative);

}  // namespace tesselwick::ScopeWalk
