#pragma once

#include <string>
#include <string_view>

namespace tesselwick {

// The text as content search compares it: decomposed (NFD), nonspacing marks
// dropped and case folded, so "Café" and "CAFE" fold alike. Bytes that are not
// UTF-8 read as U+FFFD.
std::string foldedForSearch(std::string_view text);

}  // namespace tesselwick
