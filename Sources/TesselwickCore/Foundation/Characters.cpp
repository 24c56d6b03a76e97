/*
 * Splits UTF-8 text into the characters a reader sees and builds letter, case, prefix, search and
 * splitting tests on them. Characters makes the text valid, then cuts it into byte offsets: simple
 * Latin runs are cut by looking at the bytes alone, and the stretches between them go to ICU's
 * break iterator. Each thread has one such iterator, pointed at new text by each use, so its
 * position must not be kept across calls. Without an iterator, cutting gives coarser pieces and
 * boundary tests say yes.
 */
#include "Foundation/Characters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

// Creating a break iterator loads rule data; each thread keeps one.
icu::BreakIterator* characterBreaker() {
    // A failed creation is kept as null too: the thread does not try again, and breakerOver passes
    // the null on.
    thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(created);
    }();
    return breaker.get();
}

// Points the thread's breaker at `text`, which must outlive its use.
icu::BreakIterator* breakerOver(std::string_view text) {
    icu::BreakIterator* breaker = characterBreaker();
    if (breaker == nullptr) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    breaker->setText(utext, status);  // keeps its own shallow clone
    utext_close(utext);
    return U_FAILURE(status) ? nullptr : breaker;
}

bool isASCIIByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Characters that every grapheme rule separates from their neighbours when the
// neighbour is one too: ASCII other than CR, and the two-byte scalars U+00A0 to
// U+02FF other than the soft hyphen (Latin letters with their accents
// precomposed). A boundary between two of them is certain and no rule looks
// across it, so only the stretches around other text need the break iterator.
std::size_t simpleLengthAt(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    // CR gives 0, meaning not simple, because an LF after it belongs to the same character.
    if (lead < 0x80) return lead == '\r' ? 0 : 1;
    if (lead < 0xC2 || lead > 0xCB || offset + 1 >= text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[offset + 1]);
    // Under C2, seconds 80 to 9F are control characters and AD is the soft hyphen; é, C3 A9,
    // passes and gives 2.
    if (lead == 0xC2 && (second < 0xA0 || second == 0xAD)) return 0;
    return 2;
}

// Needs an offset of at least 1. A continuation byte gives 0 in the one-byte look back, so it
// cannot pass for an ASCII character.
bool simpleEndsAt(std::string_view text, std::size_t offset) {
    if (simpleLengthAt(text, offset - 1) == 1) return true;
    return offset >= 2 && simpleLengthAt(text, offset - 2) == 2;
}

// False means only that these bytes do not settle it, and the break iterator must decide. Offsets
// at or past the end count as boundaries.
bool isSimpleBoundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset >= text.size()) return true;
    return simpleLengthAt(text, offset) > 0 && simpleEndsAt(text, offset);
}

// Appends the boundaries of text[start, end) after `start`, which is one.
void appendBreaks(std::string_view text, std::size_t start, std::size_t end, std::vector<std::size_t>& boundaries) {
    icu::BreakIterator* breaker = breakerOver(text.substr(start, end - start));
    if (breaker != nullptr) {
        breaker->first();
        for (int32_t next = breaker->next(); next != icu::BreakIterator::DONE; next = breaker->next()) {
            boundaries.push_back(start + static_cast<std::size_t>(next));
        }
    }
    // Without a breaker the whole stretch becomes one character. With one, the end may be there
    // already, and adding it twice would make an empty character.
    if (boundaries.back() != end) boundaries.push_back(end);
}

// Empty text gives just 0. For "ae" followed by U+0301, bytes 61 65 CC 81, the a is simple with a
// simple neighbour and adds 1; the e is followed by a mark that is not simple, so bytes 1 to 4 go
// to the breaker, which adds 4. The result is 0, 1, 4.
std::vector<std::size_t> boundariesOf(std::string_view text) {
    std::vector<std::size_t> boundaries{0};
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t length = simpleLengthAt(text, start);
        if (length > 0 && isSimpleBoundary(text, start + length)) {
            start += length;
            boundaries.push_back(start);
            continue;
        }
        std::size_t end = start + 1;
        while (!isSimpleBoundary(text, end)) ++end;
        appendBreaks(text, start, end, boundaries);
        start = end;
    }
    return boundaries;
}

UChar32 firstScalar(std::string_view character) {
    if (character.empty()) return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
    int32_t index = 0;
    UChar32 scalar;
    U8_NEXT(bytes, index, static_cast<int32_t>(character.size()), scalar);
    return scalar < 0 ? kReplacementCharacter : scalar;
}

// Compares the encoded length of the first scalar with the whole: a composed é has 2 bytes of 2,
// while e with U+0301 has 1 of 3.
bool isSingleScalar(std::string_view character) {
    return !character.empty() && static_cast<std::size_t>(U8_LENGTH(firstScalar(character))) == character.size();
}

// The case test shared by isLowercase and isUppercase: `property` on a single
// scalar, else the character is a fixed point of `same` and not of `other`.
bool hasCase(std::string_view character, UProperty property, std::string (*same)(std::string_view),
             std::string (*other)(std::string_view)) {
    if (isSingleScalar(character) && u_hasBinaryProperty(firstScalar(character), property)) return true;
    // Both sides are composed so that a change of case counts and one of normal form does not.
    // Titlecase ǅ changes under both mappings, so it is neither lowercase nor uppercase.
    const std::string original = canonicalComposition(character);
    return canonicalComposition(same(character)) == original &&
           canonicalComposition(other(character)) != original;
}

}  // namespace

// Eight bytes at a time: this runs on every name and path the search index reads.
bool isASCII(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, text.data() + i, 8);
        if ((chunk & kHighBits) != 0) return false;
    }
    for (; i < text.size(); ++i) {
        if (!isASCIIByte(text[i])) return false;
    }
    return true;
}

std::string validUTF8(std::string_view text) {
    if (isValidUTF8(text)) return std::string(text);
    std::string result;
    result.reserve(text.size() + 8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int64_t length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        const int64_t start = i;
        UChar32 scalar;
        // U8_NEXT moves i on even over an ill-formed sequence, so the loop ends. The bytes 61 FF
        // 62 grow from 3 to 5, as U+FFFD takes three.
        U8_NEXT(bytes, i, length, scalar);
        if (scalar < 0) {
            result += "\xEF\xBF\xBD";
        } else {
            result.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return result;
}

// The offsets are taken from text_, not from the argument, whose invalid bytes may have other
// lengths. text_ must stay declared before boundaries_, since members are initialized in that
// order.
Characters::Characters(std::string_view text) : text_(validUTF8(text)), boundaries_(boundariesOf(text_)) {}

// `index` must be below count(); nothing checks it. The view points into text_, so it must not
// outlive this object.
std::string_view Characters::operator[](std::size_t index) const {
    return std::string_view(text_).substr(boundaries_[index], boundaries_[index + 1] - boundaries_[index]);
}

std::string_view Characters::prefix(std::size_t n) const {
    return std::string_view(text_).substr(0, boundaries_[std::min(n, count())]);
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacter(text, [&](std::string_view) { ++count; });
    return count;
}

bool isLetter(std::string_view character) {
    if (character.size() == 1) {
        const char c = character[0];
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return u_hasBinaryProperty(firstScalar(character), UCHAR_ALPHABETIC);
}

bool isNumber(std::string_view character) {
    if (character.size() == 1) return character[0] >= '0' && character[0] <= '9';
    return u_getIntPropertyValue(firstScalar(character), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// CR LF is one character and counts as white space through its CR.
bool isWhiteSpace(std::string_view character) {
    return u_hasBinaryProperty(firstScalar(character), UCHAR_WHITE_SPACE);
}

bool isLowercase(std::string_view character) {
    if (character.size() == 1 && isASCIIByte(character[0])) return character[0] >= 'a' && character[0] <= 'z';
    return hasCase(character, UCHAR_LOWERCASE, lowercased, uppercased);
}

bool isUppercase(std::string_view character) {
    if (character.size() == 1 && isASCIIByte(character[0])) return character[0] >= 'A' && character[0] <= 'Z';
    return hasCase(character, UCHAR_UPPERCASE, uppercased, lowercased);
}

bool isCharacterBoundary(std::string_view text, std::size_t offset) {
    if (isSimpleBoundary(text, offset)) return true;
    // The breaker gets the whole text, not just the part from `offset`, because its rules look at
    // what comes before a position.
    icu::BreakIterator* breaker = breakerOver(text);
    return breaker == nullptr || breaker->isBoundary(static_cast<int32_t>(offset));
}

bool hasCharacterPrefix(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) && isCharacterBoundary(text, prefix.size());
}

bool containsCharacters(std::string_view text, std::string_view part) {
    // A match that cuts a character is passed over and the search resumes one byte later, so
    // overlapping matches are tried too. Looking for "e" in "e", U+0301, "e" finds byte 0, whose
    // end at 1 is no boundary, then byte 3, which counts. An empty part matches at 0.
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        if (isCharacterBoundary(text, at) && isCharacterBoundary(text, at + part.size())) return true;
    }
    return false;
}

bool endsWithCharacter(std::string_view text, std::string_view character) {
    // The end of the text is a boundary anyway, so only the start is tested: U+0301 alone does not
    // match at the end of "e" + U+0301.
    return !character.empty() && text.ends_with(character) &&
           isCharacterBoundary(text, text.size() - character.size());
}

std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
    std::vector<std::string> pieces;
    std::string current;
    forEachCharacter(text, [&](std::string_view character) {
        if (!isWhiteSpace(character)) {
            current += character;
        } else if (!current.empty()) {
            pieces.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before the next
            // piece.
            current.clear();
        }
    });
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

// The result may be longer than the input: "ß" becomes "SS".
std::string uppercased(std::string_view text) {
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

}  // namespace tesselwick
