#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "AI/OnDeviceLanguageModel.h"

namespace tesselwick::QueryUnderstanding {

inline constexpr std::size_t kMaxTerms = 8;      // the most model terms taken
inline constexpr std::size_t kMaxValidTerms = 12;

// The 54 words that never become search terms.
const std::unordered_set<std::string>& fillerWords();
// What the model session is told.
const std::string& instructions();

// True for a query of three or more whitespace-separated words.
bool shouldExpand(std::string_view query);

// Search terms for the related-files ranking: the model's words for a query of
// three or more words, then the query's own, at most 12. Falls back to the
// query's own words when there is no model, it is unavailable, or the request
// fails. Blocks while the model works: call it off the main thread.
std::vector<std::string> expand(std::string_view query,
                                const OnDeviceLanguageModel* model = OnDeviceLanguageModel::system().get());

// Cleans the first 8 model terms followed by the query's own words: trimmed,
// lowercased, 3 to 30 characters, at most 3 words, holding a letter, no filler
// words, one per singular form; at most 12.
std::vector<std::string> validate(const std::vector<std::string>& terms, std::string_view query);

// The query's own valid terms, each with its singular or plural variant.
std::unordered_set<std::string> ownTerms(std::string_view query);

}  // namespace tesselwick::QueryUnderstanding
