/*
 * Reduces text to a key in which case and accents no longer count. ASCII text is lower-cased byte
 * by byte; other text passes through ICU's UTF-16 strings and back to UTF-8.
 */
#include "Foundation/SearchFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tesselwick {

std::string foldedForSearch(std::string_view text) {
    // Plain ASCII needs neither decomposition nor ICU's folding.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded(text);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return folded;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    // If normalizing fails, folding goes on with the undecomposed text, whose precomposed accents
    // then stay.
    if (U_FAILURE(status)) decomposed = source;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // A code point past U+FFFF takes two UTF-16 units.
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    }
    kept.foldCase(U_FOLD_CASE_DEFAULT);
    std::string out;
    kept.toUTF8String(out);
    return out;
}

}  // namespace tesselwick
