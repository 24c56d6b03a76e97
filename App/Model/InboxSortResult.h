#pragma once

#include <vector>

#include "Canvas/BoardDocument.h"
#include "Layout/LayoutGroup.h"

namespace tesselwick {

// What the background part of an Inbox sort decided.
struct InboxSortResult {
    BoardDocument::Assignments assignments;  // by the rules and into existing groups
    std::vector<UUID> leftovers;             // matched no existing group
    std::vector<LayoutGroup> newGroups;      // the leftovers clustered, without anchors
};

}  // namespace tesselwick
