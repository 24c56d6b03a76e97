#pragma once

#include "Foundation/Point.h"
#include "Foundation/Rect.h"
#include "Foundation/Size.h"

namespace tesselwick::WheelPlacement {

// The frame of a panel of `size` beside the anchor `beside`: right, left,
// below or above it, the first that fits inside `within`; else the first that,
// clamped into `within`, clears the anchor (2 points of overlap allowed); else
// centred on the pointer and clamped. The result always has `size`.
Rect frame(Size size, const Rect& beside, Point pointer, const Rect& within, double gap);

}  // namespace tesselwick::WheelPlacement
