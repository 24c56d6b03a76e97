#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "AI/ClusterSuggestion.h"

namespace tesselwick::ClusterNameValidator {

inline constexpr std::size_t kMaxNameLength = 40;         // characters
inline constexpr std::size_t kMaxSuggestionLength = 140;  // characters kept

// A model's proposal for one group, before cleaning.
struct Proposal {
    std::string name;
    std::optional<std::string> suggestion;
};

// Exactly `count` entries: the proposal at each position cleaned and checked,
// absent where it is missing or rejected. Names are trimmed (white space and
// `"`, `'`, `.`, `:`) and must be single-line, non-empty, at most 40
// characters, hold a letter and differ in lower case from every name accepted
// before them. Never fails.
ClusterSuggestions validate(const std::vector<std::optional<Proposal>>& proposals, std::size_t count);

}  // namespace tesselwick::ClusterNameValidator
