#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// User-perceived characters (grapheme clusters) of UTF-8 text, on ICU.
// Bytes that are not valid UTF-8 read as U+FFFD, so any file name can be walked.

bool isASCII(std::string_view text);

// The text with every invalid byte sequence replaced by U+FFFD.
std::string validUTF8(std::string_view text);

// The characters of a text, as views into its valid UTF-8 form.
class Characters {
public:
    explicit Characters(std::string_view text);

    std::size_t count() const { return boundaries_.size() - 1; }
    std::string_view operator[](std::size_t index) const;
    // The valid UTF-8 text the characters view.
    const std::string& text() const { return text_; }
    // The first `n` characters (all of them when there are fewer).
    std::string_view prefix(std::size_t n) const;

private:
    std::string text_;
    std::vector<std::size_t> boundaries_;  // byte offsets, 0 and text_.size() included
};

// The characters of ASCII text: every byte except CR LF, which is one.
template <typename Visit>
void forEachASCIICharacter(std::string_view text, Visit&& visit) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        visit(text.substr(i, crlf ? 2 : 1));
        if (crlf) ++i;
    }
}

// Calls `visit(character)` for each character in order.
template <typename Visit>
void forEachCharacter(std::string_view text, Visit&& visit) {
    if (isASCII(text)) {
        forEachASCIICharacter(text, visit);
        return;
    }
    const Characters characters(text);
    for (std::size_t i = 0; i < characters.count(); ++i) visit(characters[i]);
}

std::size_t characterCount(std::string_view text);

// Tests on one character (valid UTF-8, as Characters gives them).
bool isLetter(std::string_view character);      // first scalar Alphabetic
bool isNumber(std::string_view character);      // first scalar has a numeric type
bool isWhiteSpace(std::string_view character);  // first scalar White_Space
// Lowercase: a single scalar with the Lowercase property, or a character that
// lowercasing leaves unchanged and uppercasing changes. Uppercase likewise.
bool isLowercase(std::string_view character);
bool isUppercase(std::string_view character);

// Whether a character boundary of `text` lies at byte `offset`.
bool isCharacterBoundary(std::string_view text, std::size_t offset);
// Prefix and containment that count only a match starting and ending on
// character boundaries of `text`: "e" is not found in "e" + U+0301. Both texts
// should be in the same normal form for canonically equivalent texts to match.
bool hasCharacterPrefix(std::string_view text, std::string_view prefix);
bool containsCharacters(std::string_view text, std::string_view part);
// The last character equals `character` exactly.
bool endsWithCharacter(std::string_view text, std::string_view character);

// Pieces of the text between white-space characters, empty pieces dropped.
std::vector<std::string> splitAtWhiteSpace(std::string_view text);

// Unicode uppercasing (root locale).
std::string uppercased(std::string_view text);

}  // namespace tesselwick
