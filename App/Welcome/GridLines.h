#pragma once

#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"

namespace tesselwick::GridLines {

inline constexpr double kSpacing = 34;

struct Line {
    Point from;
    Point to;
    friend bool operator==(const Line&, const Line&) = default;
};

// Vertical lines, then horizontal ones, 34 points apart and centred in the rectangle.
std::vector<Line> path(const Rect& rect);

}  // namespace tesselwick::GridLines
