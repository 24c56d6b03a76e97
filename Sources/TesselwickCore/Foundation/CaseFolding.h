#pragma once

#include <string>
#include <string_view>

namespace tesselwick {

// Case-insensitive comparison of user texts, on ICU.

// NFC, then full Unicode case folding, then NFC again, so that "Straße" and
// "STRASSE", or a composed and a decomposed "é", fold to the same text.
// `turkic` folds I to ı and İ to i, as Turkish and Azerbaijani do. Bytes
// that are not valid UTF-8 read as U+FFFD.
std::string caseFolded(std::string_view text, bool turkic);

// Whether the user's locale is Turkish or Azerbaijani.
bool userLocaleIsTurkic();

// Whether `text` contains `part`, both case-folded by the user's locale;
// only whole characters match. An empty part is contained in every text.
bool localizedCaseInsensitiveContains(std::string_view text, std::string_view part);

}  // namespace tesselwick
