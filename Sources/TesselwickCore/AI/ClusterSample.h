#pragma once

#include <string>
#include <vector>

namespace tesselwick {

// One group to be named: its current name and what its files offer.
struct ClusterSample {
    std::string localName;
    std::vector<std::string> fileNames;
    std::vector<std::string> snippets;

    friend bool operator==(const ClusterSample&, const ClusterSample&) = default;
};

}  // namespace tesselwick
