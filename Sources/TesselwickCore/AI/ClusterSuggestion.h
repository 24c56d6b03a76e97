#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tesselwick {

// A namer's answer for one group: a cleaned, validated name and perhaps one
// short tidy-up suggestion.
struct ClusterSuggestion {
    std::string name;
    std::optional<std::string> suggestion;

    friend bool operator==(const ClusterSuggestion&, const ClusterSuggestion&) = default;
};

// One entry per sample, at the sample's position; absent when that group got
// no usable name and keeps its keyword name.
using ClusterSuggestions = std::vector<std::optional<ClusterSuggestion>>;

}  // namespace tesselwick
