/*
 * Finds the user's base folders from the environment on each call, without creating them or
 * checking that they exist.
 */
#include "Foundation/XDGFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tesselwick {

namespace {

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset. The user database is asked next, and "/" is used when it has
    // no entry.
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : "/";
    }
    return home;
}

std::filesystem::path baseFolder(const char* variable, const std::filesystem::path& fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    return homeFolder() / fallback;
}

}  // namespace

std::filesystem::path xdgDataHome() { return baseFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path xdgConfigHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path xdgCacheHome() { return baseFolder("XDG_CACHE_HOME", ".cache"); }

}  // namespace tesselwick
