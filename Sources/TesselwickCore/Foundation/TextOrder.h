#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace tesselwick {

// File-browser order: letter case ignored (it only breaks ties), runs of
// digits compared by value ("IMG 2" before "IMG 10"), in the user's locale.
std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b);
inline bool localizedStandardLess(std::string_view a, std::string_view b) {
    return localizedStandardCompare(a, b) < 0;
}

// Plain text order: canonical composition (NFC), then Unicode scalar values, so
// every upper-case ASCII letter sorts before every lower-case one. Canonically
// equivalent texts are equal.
std::strong_ordering plainTextCompare(std::string_view a, std::string_view b);
inline bool plainTextLess(std::string_view a, std::string_view b) {
    return plainTextCompare(a, b) < 0;
}

// Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUTF8(std::string_view text);

// The NFC form of UTF-8 text. Text that is not valid UTF-8 is returned as it is.
std::string canonicalComposition(std::string_view text);

// Whether the text is valid UTF-8 already in NFC form.
bool isCanonicallyComposed(std::string_view text);

// Unicode lowercasing (root locale); ASCII text takes a fast path.
std::string lowercased(std::string_view text);

}  // namespace tesselwick
