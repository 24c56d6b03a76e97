#pragma once

namespace varnel {

// A point in view coordinates; y grows downward.
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace varnel
