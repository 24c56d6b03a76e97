#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "AI/AISharingPolicy.h"
#include "AI/ClusterSample.h"
#include "AI/ClusterSuggestion.h"

namespace tesselwick::ClusterNamingPrompt {

inline constexpr std::size_t kMaxNamesPerCluster = 20;
inline constexpr std::size_t kMaxSnippetsPerCluster = 5;
inline constexpr std::size_t kMaxSnippetCharacters = 160;

// The cloud prompt: instructions, then each group with its current name, its
// file names when the policy sends them and its excerpts when it sends those.
// Ends with a line feed. `enabled` does not change it.
std::string build(const std::vector<ClusterSample>& samples, const AISharingPolicy& policy);

// Exactly `count` validated suggestions, read from the span between the first
// "{" and the last "}" of the answer. Throws ClusterNamingError::invalidResponse
// when there is no such span, and passes on JSONDecodeError when the span is
// not an answer object.
ClusterSuggestions parse(std::string_view answer, std::size_t count);

}  // namespace tesselwick::ClusterNamingPrompt
