/*
 * Describes a rectangle by origin and size; the far edges are computed on request, so they cannot
 * disagree with the stored fields.
 */
#pragma once

#include "VarnelCore/Point.h"
#include "VarnelCore/Size.h"

namespace varnel {

struct Rect {
    Point origin;
    Size size;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace varnel
