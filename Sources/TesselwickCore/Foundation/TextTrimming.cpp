/*
 * Trims both ends by narrowing a view. Nothing is copied, so the result points into the caller's
 * text and is valid only as long as that text. Each public function checks the encoding first:
 * valid text goes to trimmingUTF8 with a test on code points, other text is trimmed byte by byte.
 */
#include "Foundation/TextTrimming.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

// The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
// return.
bool isASCIIWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmingASCII(std::string_view text, std::string_view alsoTrimmed) {
    auto trimmed = [&](char c) { return isASCIIWhitespace(c) || alsoTrimmed.find(c) != std::string_view::npos; };
    while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
    return text;
}

// Needs valid UTF-8. `start` and `end` only ever rest on code point boundaries, so no character is
// cut in two.
template <typename Trimmed>
std::string_view trimmingUTF8(std::string_view text, Trimmed trimmed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!trimmed(c)) break;
        start = next;
    }
    int32_t end = length;
    // The backward walk stops at `start`, so text that is trimmed entirely yields an empty view.
    // For "  a " start is 2 and end becomes 3, which leaves "a".
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (!trimmed(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

std::string_view trimmingSpacesAndTabs(std::string_view text) {
    if (!isValidUTF8(text)) {
        auto trimmed = [](char c) { return c == ' ' || c == '\t'; };
        while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
        while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
        return text;
    }
    // Tab is named by itself because Unicode classes it as a control character, not a space
    // separator.
    return trimmingUTF8(text, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

std::string_view trimmingWhitespaceAndNewlines(std::string_view text) { return trimmingWhitespaceAndNewlines(text, {}); }

std::string_view trimmingWhitespaceAndNewlines(std::string_view text, std::string_view alsoTrimmed) {
    if (!isValidUTF8(text)) return trimmingASCII(text, alsoTrimmed);
    auto trimmed = [&](UChar32 c) {
        // Without the c < 0x80 test the cast would cut U+0141 down to 0x41, and it would be
        // trimmed as if it were "A".
        return u_isUWhiteSpace(c) || (c < 0x80 && alsoTrimmed.find(static_cast<char>(c)) != std::string_view::npos);
    };
    return trimmingUTF8(text, trimmed);
}

}  // namespace tesselwick
