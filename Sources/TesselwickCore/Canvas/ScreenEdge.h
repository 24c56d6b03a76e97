#pragma once

#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// Whether the pointer rests on a screen's right edge where no other screen
// continues, in global screen coordinates.
namespace ScreenEdge {

// The first screen holding the point (half-open, or exactly on its right
// edge) decides: within `tolerance` of its right edge, in the middle 80 % of
// its height, and no other screen just beyond that edge at this height.
bool isAtRightEdge(Point point, const std::vector<Rect>& screens, double tolerance);

}  // namespace ScreenEdge

}  // namespace tesselwick
