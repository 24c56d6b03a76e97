/*
 * A width and height, zero by default, compared exactly, with either sign allowed.
 */
#pragma once

#include <cmath>

namespace tesselwick {

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
    bool isFinite() const { return std::isfinite(width) && std::isfinite(height); }
};

}  // namespace tesselwick
