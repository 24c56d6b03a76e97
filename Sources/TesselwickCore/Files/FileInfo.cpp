#include "Files/FileInfo.h"

#include <filesystem>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

std::string_view lastComponent(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// True when no component is empty, "." or "..", and nothing trails the last
// one: lexically_normal would give the path back unchanged. Most paths are.
bool isStandardized(std::string_view path) {
    if (path.empty() || path == "/") return true;
    std::size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string standardizedPath(const std::string& path) {
    if (isStandardized(path)) return path;
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string pathExtension(std::string_view path) {
    std::string_view name = lastComponent(path);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return lowercased(name.substr(dot + 1));
}

std::string FileInfo::parentFolder() const {
    std::string_view text = path;
    auto slash = text.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";  // a file at the top of the volume
    return std::string(lastComponent(text.substr(0, slash)));
}

std::string FileInfo::fileExtension() const { return pathExtension(path); }

}  // namespace tesselwick
