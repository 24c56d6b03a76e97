#pragma once

#include <string_view>

namespace tesselwick {

// `text` without leading and trailing Unicode white space, line breaks
// included (tabs, U+00A0, U+2028…). Text that is not valid UTF-8 is trimmed
// of ASCII white space only.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);
// As above, and the ASCII characters of `alsoTrimmed` too.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text, std::string_view alsoTrimmed);
// `text` without leading and trailing tabs and Unicode space separators
// (U+0020, U+00A0, U+3000…); line breaks stay. Text that is not valid UTF-8
// is trimmed of ASCII spaces and tabs only.
std::string_view trimmingSpacesAndTabs(std::string_view text);

}  // namespace tesselwick
