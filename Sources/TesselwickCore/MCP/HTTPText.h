#pragma once

#include <string>
#include <string_view>

namespace tesselwick {

// Text rules shared by the HTTP parser and the endpoint gate.
namespace HTTPText {

// Trims the tab and the Unicode space separators (U+0020, U+00A0, U+1680,
// U+2000-U+200A, U+202F, U+205F, U+3000) from both ends; CR and LF stay.
std::string_view trimmingWhitespace(std::string_view text);

// True when text begins with prefix, ASCII letters compared without case.
bool hasASCIICaseInsensitivePrefix(std::string_view text, std::string_view prefix);

}  // namespace HTTPText

}  // namespace tesselwick
