#pragma once

#include <string>
#include <vector>

namespace tesselwick {

// What a namer is told about one group.
struct ClusterSample {
    std::string localName;               // the current name; after clustering, its keyword name
    std::vector<std::string> fileNames;  // in the group's member order
    std::vector<std::string> snippets;   // text excerpts; empty when the plan leaves them out

    friend bool operator==(const ClusterSample&, const ClusterSample&) = default;
};

}  // namespace tesselwick
