/*
 * Trims and compares header text byte by byte, independent of the locale. The two length helpers
 * measure one space at an end of the text, and trimmingWhitespace() calls them until they return
 * 0. The result is a view into the caller's bytes, so it lasts only as long as they do.
 */
#include "MCP/HTTPText.h"

#include <array>

namespace tesselwick::HTTPText {
namespace {

// The UTF-8 forms of the space separators that take more than one byte.
constexpr std::array<std::string_view, 16> kWideSpaces = {
    "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

std::size_t leadingSpaceLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text.front() == ' ' || text.front() == '\t') return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

std::size_t trailingSpaceLength(std::string_view text) {
    if (text.empty()) return 0;
    if (text.back() == ' ' || text.back() == '\t') return 1;
    for (std::string_view space : kWideSpaces) {
        // Each form starts with a UTF-8 lead byte, so in valid UTF-8 a match can't begin inside
        // another character.
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view trimmingWhitespace(std::string_view text) {
    while (std::size_t length = leadingSpaceLength(text)) text.remove_prefix(length);
    while (std::size_t length = trailingSpaceLength(text)) text.remove_suffix(length);
    return text;
}

bool hasASCIICaseInsensitivePrefix(std::string_view text, std::string_view prefix) {
    // Keeps text[i] in range below; an empty prefix passes and matches any text.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

}  // namespace tesselwick::HTTPText
