#pragma once

#include "Canvas/ConnectorEnds.h"
#include "Canvas/CulledArea.h"
#include "Canvas/HidingRegions.h"
#include "Canvas/TitleSpaceWatch.h"

namespace tesselwick {

// What lets the canvas take in a change at the cost of what it changed: the
// regions that hide their members, what each group's title room was measured
// from, the area last culled to and the connectors at each item.
struct ChangeFollowing {
    HidingRegions hiding;
    TitleSpaceWatch titleSpaces;
    CulledArea culled;
    ConnectorEnds connectors;
};

}  // namespace tesselwick
