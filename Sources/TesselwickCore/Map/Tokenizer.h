#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tesselwick::Tokenizer {

// The 48 words that carry no meaning in file names ("img", "copy", "final", …).
const std::unordered_set<std::string>& stopwords();

// Lowercase words of `text` in text order, duplicates kept. Words are runs of
// letters and numbers, split further at a lower-to-upper case step and at a
// letter–digit change; words of fewer than `minLength` characters, words of
// digits only and (when asked) stopwords are dropped.
std::vector<std::string> words(std::string_view text, bool dropStopwords, std::size_t minLength);

// The words of a file name without its extension, stopwords dropped, at least
// two characters each.
std::vector<std::string> nameWords(std::string_view name);

}  // namespace tesselwick::Tokenizer
