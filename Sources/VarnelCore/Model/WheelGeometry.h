#pragma once

#include <optional>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"
#include "Foundation/Size.h"

namespace varnel {

// The conversion library measures with Foundation's geometry.
using tesselwick::Point;
using tesselwick::Rect;
using tesselwick::Size;

// A ring of equal segments around a centre. With y pointing down, segment 0 is
// centred straight above the centre and the indices increase clockwise.
struct WheelGeometry {
    Point center;
    double innerRadius = 0;
    double outerRadius = 0;

    // The segment under the point, or none off the ring or near a boundary.
    std::optional<int> index(Point point, int count) const;
    // A rectangle of `size` centred on `center`, moved just enough to lie inside `screen`.
    static Rect frame(Point center, Size size, Rect screen);
};

}  // namespace varnel
