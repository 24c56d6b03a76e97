#include "Foundation/CaseFolding.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Foundation/Characters.h"

namespace tesselwick {

namespace {

icu::UnicodeString composed(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString result = nfc->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

}  // namespace

std::string caseFolded(std::string_view text, bool turkic) {
    icu::UnicodeString unicode = composed(icu::UnicodeString::fromUTF8(validUTF8(text)));
    unicode.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    std::string result;
    composed(unicode).toUTF8String(result);
    return result;
}

bool userLocaleIsTurkic() {
    const std::string_view language = icu::Locale::getDefault().getLanguage();
    return language == "tr" || language == "az";
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part) {
    const bool turkic = userLocaleIsTurkic();
    return containsCharacters(caseFolded(text, turkic), caseFolded(part, turkic));
}

}  // namespace tesselwick
