/*
 * Splits, trims, re-cases and cuts text, and converts between UTF-8 bytes and code points.
 * Splitting and trimming return views into the caller's text, which must outlive them; the other
 * text results are new strings. Validation and prefix cutting both step through the bytes with
 * decodeCodePoint, which reports an invalid sequence as length 0.
 */
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::strings {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest after the last separator is a piece too, so "a," gives "a" and "", and
            // empty text gives one empty piece.
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::string_view piece : split(text, separator)) {
        if (!piece.empty()) pieces.push_back(piece);
    }
    return pieces;
}

std::string lowercasedASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes outside A to Z pass through, so UTF-8 sequences stay intact and the locale has no
        // influence.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string uppercasedASCII(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The lead byte gives the length and the top bits, and each following byte adds six more: C3 A9
// gives 0x03, then 0x03 << 6 | 0x29 = 0xE9. The caller must pass i below bytes.size(); codePoint
// is written only on success.
std::size_t decodeCodePoint(std::string_view bytes, std::size_t i, char32_t& codePoint) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    unsigned char lead = byte(i);
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // minimum is the smallest value that needs this length; C0 80 decodes to 0, below 0x80,
        // and is refused.
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte can't start a sequence, nor can F8 and above.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop within
    // bounds.
    if (i + length > bytes.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    codePoint = value;
    return length;
}

bool isValidUTF8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t ignored;
        std::size_t length = decodeCodePoint(bytes, i, ignored);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

namespace {

// Shared by both trimmers, which differ only in their predicate. Text made up entirely of trimmed
// characters ends up empty.
template <typename IsTrimmed>
std::string_view trimmed(std::string_view text, IsTrimmed isTrimmed) {
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view trimmedBlanks(std::string_view text) {
    return trimmed(text, [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view trimmedWhitespace(std::string_view text) {
    return trimmed(text, [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

std::string prefixCodePoints(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
        char32_t ignored;
        std::size_t length = decodeCodePoint(text, end, ignored);
        // An invalid byte counts as one code point, so the loop still advances and the byte is
        // kept.
        end += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, end));
}

// The inverse of decodeCodePoint: the lead byte marks the length and each later byte carries six
// bits, highest first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace varnel::strings
