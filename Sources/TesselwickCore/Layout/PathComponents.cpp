/*
 * Splits paths by text alone, without consulting the disk.
 */
#include "Layout/PathComponents.h"

namespace tesselwick {

namespace {

// Stopping at one character keeps the root: "//" becomes "/", not an empty path.
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

std::string lastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string containingFolder(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    // Repeated separators need a second trim: "/a//b" is cut to "/a/", then to "/a".
    return std::string(withoutTrailingSlashes(path.substr(0, slash)));
}

}  // namespace tesselwick
