#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers of the conversion library. Lower-casing is ASCII only,
// as for file extensions.
namespace varnel::strings {

std::string lowercasedASCII(std::string_view text);
std::string uppercasedASCII(std::string_view text);
bool isValidUTF8(std::string_view bytes);
// The pieces between separators, empty ones included ("a,,b" has three).
std::vector<std::string_view> split(std::string_view text, char separator);
// The same without the empty pieces.
std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator);
// Trims spaces and tabs only.
std::string_view trimmedBlanks(std::string_view text);
// Trims white space and line breaks.
std::string_view trimmedWhitespace(std::string_view text);
// The first `count` code points of valid UTF-8 text.
std::string prefixCodePoints(std::string_view text, std::size_t count);

// Calls `visit(codePoint)` for each code point, with U+FFFD for each byte that
// does not start a valid sequence.
template <typename Visit>
void forEachCodePoint(std::string_view bytes, Visit&& visit);

// Decodes one code point at `bytes[i]`; returns its length, or 0 when invalid.
std::size_t decodeCodePoint(std::string_view bytes, std::size_t i, char32_t& codePoint);

template <typename Visit>
void forEachCodePoint(std::string_view bytes, Visit&& visit) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        std::size_t length = decodeCodePoint(bytes, i, codePoint);
        if (length == 0) {
            visit(char32_t{0xFFFD});
            ++i;
        } else {
            visit(codePoint);
            i += length;
        }
    }
}

void appendUTF8(std::string& out, char32_t codePoint);

}  // namespace varnel::strings
