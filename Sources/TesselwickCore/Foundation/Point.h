#pragma once

#include <cmath>

namespace tesselwick {

// A point on the board or in a view, in points; y grows downward.
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }
};

}  // namespace tesselwick
