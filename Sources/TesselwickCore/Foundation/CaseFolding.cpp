#include "Foundation/CaseFolding.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"

namespace tesselwick {

std::string caseFolded(std::string_view text, bool turkic) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(canonicalComposition(validUTF8(text)));
    unicode.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    std::string folded;
    unicode.toUTF8String(folded);
    // Folding may leave decomposed sequences ("İ" gives "i" and a combining dot).
    return canonicalComposition(folded);
}

bool userLocaleIsTurkic() {
    // As a view, the language compares by its characters; a bare const char* would compare
    // addresses.
    const std::string_view language = icu::Locale::getDefault().getLanguage();
    return language == "tr" || language == "az";
}

bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part) {
    const bool turkic = userLocaleIsTurkic();
    return containsCharacters(caseFolded(text, turkic), caseFolded(part, turkic));
}

}  // namespace tesselwick
