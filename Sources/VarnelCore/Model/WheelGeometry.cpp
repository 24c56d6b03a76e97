/*
 * Maps a point to a ring segment by its angle, and places a rectangle within a screen. Both are
 * pure calculations on their arguments and the ring's fields.
 */
#include "VarnelCore/Model/WheelGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Foundation/Numeric.h"

namespace varnel {
namespace {

// Radians on each side of a boundary between segments that select nothing.
constexpr double kBoundaryBand = 0.055;

}  // namespace

// With 4 segments, a point straight to the right has theta 0, so a is 0.785 + 1.571 = 2.356 after
// the wrap, and dividing by 1.571 gives 1.5, hence index 1. From 58 segments up, the boundary
// bands cover whole segments and no point selects anything.
std::optional<int> WheelGeometry::index(Point point, int count) const {
    if (count <= 0) return std::nullopt;
    double dx = point.x - center.x;
    double dy = point.y - center.y;
    double distance = std::hypot(dx, dy);
    // Written as a negated range test so that a NaN distance is rejected too.
    if (!(distance >= innerRadius && distance <= outerRadius)) return std::nullopt;
    constexpr double pi = std::numbers::pi;
    double theta = std::atan2(dy, dx);
    double segment = 2 * pi / count;
    // Half a segment centres segment 0 on the upward direction, and the extra full turn keeps the
    // argument positive, because fmod keeps the sign of a negative one.
    double a = std::fmod(segment / 2 + theta + pi / 2 + 2 * pi, 2 * pi);
    double r = std::fmod(a, segment);
    if (r <= kBoundaryBand || r >= segment - kBoundaryBand) return std::nullopt;
    return static_cast<int>(std::min<std::int64_t>(tesselwick::clampToInt64(a / segment), count - 1));
}

// On a screen from 0 to 1000, a width of 200 centred on 950 wants x = 850 and gets 800. A
// rectangle larger than the screen is pinned to the minimum edge and runs over the far one.
Rect WheelGeometry::frame(Point c, Size size, Rect screen) {
    double x = std::min(std::max(screen.minX(), screen.maxX() - size.width),
                        std::max(screen.minX(), c.x - size.width / 2));
    double y = std::min(std::max(screen.minY(), screen.maxY() - size.height),
                        std::max(screen.minY(), c.y - size.height / 2));
    return Rect{Point{x, y}, size};
}

}  // namespace varnel
