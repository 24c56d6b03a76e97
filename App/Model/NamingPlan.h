#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Model/GroupNamers.h"

namespace tesselwick {

// What the group-naming setting resolves to when a model names the groups.
struct NamingPlan {
    // Called on the main loop, once.
    using Completion = std::function<void(NamingOutcome)>;

    std::string label;  // names the namer in progress and failure messages
    bool includesExcerpts = false;
    // Starts naming from the main loop; the answer comes back on it.
    std::function<void(std::vector<ClusterSample>, Completion)> run;
};

}  // namespace tesselwick
