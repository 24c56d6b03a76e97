/*
 * Orders, normalizes and lower-cases UTF-8 text with ICU. The localized order goes through one
 * shared collator, while the plain order compares composed forms as bytes. The composition
 * functions let ASCII through early and check validity before they call ICU. When ICU reports an
 * error, the comparison falls back to byte order and canonicalComposition to the unchanged text.
 */
#include "Foundation/TextOrder.h"

#include <cstring>
#include <memory>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "Foundation/Characters.h"

namespace tesselwick {

namespace {

// Lets a unique_ptr release the collator, which is a C handle that needs ucol_close.
struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// The POSIX locale's collation orders by case first; file names want the
// language's own collation, so "C"/"POSIX" environments fall back to the root.
const char* collationLocale() {
    const icu::Locale& locale = icu::Locale::getDefault();
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) return "";
    return locale.getName();
}

UCollator* makeCollator() {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(collationLocale(), &status);
    if (U_FAILURE(status)) {
        // ICU functions do nothing when handed a failed status, so it is cleared before the root
        // collation is tried.
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    // At tertiary strength case still counts, but only after base letters and accents, so "a" and
    // "A" are ordered rather than equivalent.
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_TERTIARY, &status);
    return collator;
}

// Comparing through one collator is safe from several threads.
const UCollator* sharedCollator() {
    // Made once, on the first comparison, and the language guarantees that concurrent first calls
    // wait for it. The locale is read at that moment, so a later change of the default locale has
    // no effect here.
    static const std::unique_ptr<UCollator, CollatorCloser> collator(makeCollator());
    return collator.get();
}

std::weak_ordering toOrdering(UCollationResult result) {
    if (result == UCOL_LESS) return std::weak_ordering::less;
    if (result == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

}  // namespace

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    auto result = ucol_strcollUTF8(sharedCollator(), a.data(), static_cast<int32_t>(a.size()),
                                   b.data(), static_cast<int32_t>(b.size()), &status);
    if (U_FAILURE(status)) return a <=> b;
    return toOrdering(result);
}

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // 64-bit offsets: a text past 2 GiB is still read to its end.
    const int64_t length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it reads and sets c negative when that sequence is
        // ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string canonicalComposition(std::string_view text) {
    // ASCII is already composed. Invalid text must leave here, since normalizing could replace its
    // bad bytes.
    if (isASCII(text) || !isValidUTF8(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    icu::StringByteSink<std::string> sink(&result);
    nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                       nullptr, status);
    // The sink may already hold part of the output, so `result` is dropped and the input returned.
    if (U_FAILURE(status)) return std::string(text);
    return result;
}

bool isCanonicallyComposed(std::string_view text) {
    if (isASCII(text)) return true;
    if (!isValidUTF8(text)) return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return false;
    const bool normalized =
        nfc->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    return U_SUCCESS(status) && normalized;
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(result);
    return result;
}

// UTF-8 byte order is code point order, so the composed forms compare as bytes.
std::strong_ordering plainTextCompare(std::string_view a, std::string_view b) {
    // ASCII text is its own NFC form, so this shortcut gives the same order without building two
    // strings.
    if (isASCII(a) && isASCII(b)) return a <=> b;
    return canonicalComposition(a) <=> canonicalComposition(b);
}

}  // namespace tesselwick
