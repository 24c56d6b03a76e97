#pragma once

#include <optional>
#include <string>

namespace tesselwick {

// A namer's answer for one group: a cleaned name and an optional tidy-up tip.
struct ClusterSuggestion {
    std::string name;
    std::optional<std::string> suggestion;

    friend bool operator==(const ClusterSuggestion&, const ClusterSuggestion&) = default;
};

}  // namespace tesselwick
