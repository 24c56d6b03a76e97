#include "Platform/TextRows.h"

namespace tesselwick {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character holding `offset`; a run of stray continuation
// bytes is cut where it stands.
std::size_t characterStartAtOrBefore(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    for (std::size_t back = 0; back < 4 && back <= offset; ++back) {
        if (!isContinuationByte(text[offset - back])) return offset - back;
    }
    return offset;
}

std::size_t characterStartAtOrAfter(std::string_view text, std::size_t offset) {
    for (std::size_t ahead = 0; ahead < 4; ++ahead) {
        if (offset + ahead >= text.size()) return text.size();
        if (!isContinuationByte(text[offset + ahead])) return offset + ahead;
    }
    return offset;
}

}  // namespace

std::size_t TextRows::windowEnd(std::string_view needle) {
    return needle.size() <= kWindowBytes ? needle.size() : characterStartAtOrBefore(needle, kWindowBytes);
}

void TextRows::forEach(std::int64_t id, std::string_view text,
                          const std::function<void(std::int64_t row, std::string_view part)>& each) {
    std::size_t start = 0;
    for (std::size_t part = 0; start < text.size() && part < kMaxRows; ++part) {
        const std::size_t next = characterStartAtOrBefore(text, (part + 1) * kRowBytes);
        // Past the next row's start by a window, so a window starting before it ends here.
        const bool last = next >= text.size() || part + 1 == kMaxRows;
        const std::size_t end = last ? text.size() : characterStartAtOrAfter(text, next + kWindowBytes);
        each(rowOf(id, part), text.substr(start, end - start));
        start = next;
    }
}

}  // namespace tesselwick
