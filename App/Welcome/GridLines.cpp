/*
 * Computes evenly spaced grid lines, splitting the leftover space equally between opposite sides.
 */
#include "Welcome/GridLines.h"

#include <cmath>

namespace tesselwick::GridLines {

std::vector<Line> path(const Rect& rect) {
    std::vector<Line> lines;
    // An infinite extent would keep the loops from ending.
    if (!std::isfinite(rect.width()) || !std::isfinite(rect.height())) return lines;
    for (double x = rect.minX() + std::fmod(rect.width(), kSpacing) / 2; x <= rect.maxX(); x += kSpacing)
        lines.push_back({{x, rect.minY()}, {x, rect.maxY()}});
    // A height of 210 leaves 6 over, so lines run from 3 to 207.
    for (double y = rect.minY() + std::fmod(rect.height(), kSpacing) / 2; y <= rect.maxY(); y += kSpacing)
        lines.push_back({{rect.minX(), y}, {rect.maxX(), y}});
    return lines;
}

}  // namespace tesselwick::GridLines
