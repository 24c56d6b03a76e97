#pragma once

#include <string>

namespace tesselwick {

// Whether opening a file in its default application may run a program:
// desktop entries, Windows programs, Java archives, AppImages and files with
// an execute bit whose contents are a program are shown in the file manager
// instead of being opened.
namespace LaunchPolicy {

bool mayOpen(const std::string& path);

}  // namespace LaunchPolicy

}  // namespace tesselwick
