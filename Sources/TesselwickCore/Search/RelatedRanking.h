#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Foundation/UUID.h"
#include "Search/SearchIndex.h"

namespace tesselwick::RelatedRanking {

// The lexical hits of one term (SearchIndex::matches bound to a filter and a time).
using TermSearch = std::function<std::vector<SearchIndex::Match>(const std::string& term)>;

// Merges the lexical hits of every term with a meaning ranking. Files that a
// term hit always come first, ordered by their summed evidence; files found by
// meaning alone only fill a short lexical list up to five.
std::vector<UUID> rank(const std::vector<std::string>& terms, const std::unordered_set<std::string>& primary,
                       const std::vector<UUID>& meaning, std::size_t total, std::size_t limit,
                       const TermSearch& search);

}  // namespace tesselwick::RelatedRanking
