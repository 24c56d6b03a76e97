#pragma once

#include <filesystem>

namespace tesselwick {

// The XDG base folders: the variable's value when it is an absolute path (an
// unset, empty or relative value is ignored), else the fallback below $HOME.
std::filesystem::path xdgDataHome();    // $XDG_DATA_HOME, ~/.local/share
std::filesystem::path xdgConfigHome();  // $XDG_CONFIG_HOME, ~/.config
std::filesystem::path xdgCacheHome();   // $XDG_CACHE_HOME, ~/.cache

}  // namespace tesselwick
