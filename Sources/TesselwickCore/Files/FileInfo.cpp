#include "Files/FileInfo.h"

#include <filesystem>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tesselwick {

namespace {

std::string_view lastComponent(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string lowercased(std::string_view text) {
    bool ascii = true;
    std::string result(text);
    for (char& c : result) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (ascii) return result;
    result.clear();
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

}  // namespace

std::string standardizedPath(const std::string& path) {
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
