#pragma once

#include <vector>

namespace tesselwick {

// A point of the unit sphere: y is the spin axis, +z faces the viewer before any tilt.
struct SpherePoint {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const SpherePoint&, const SpherePoint&) = default;
};

// The mathematics of a collapsed group's turning ball of tiles. Stateless.
namespace BallGeometry {

// The most tiles a ball shows.
inline constexpr int maxItems = 40;
// Radians per second: one turn in 40 seconds.
inline constexpr double spinSpeed = 0.15707963267948966;

// A sphere point after spin, tilt and perspective, in units of the ball's radius.
struct Projection {
    double x = 0;
    double y = 0;
    double scale = 1;
    // 0 farthest from the viewer, 1 nearest, 0.5 in the centre plane.
    double depth = 0.5;
    friend bool operator==(const Projection&, const Projection&) = default;
};

// A golden-angle spiral of `count` points, top to bottom; empty for a count of 0 or less.
std::vector<SpherePoint> points(int count);

// Turns the point by `angle` about y, tilts it by `tilt` about x and projects
// it from a viewer `perspective` radii away. A distance of 1 or less would
// divide by zero or turn tiles inside out, so it projects flat (scale 1).
Projection project(const SpherePoint& point, double angle, double tilt, double perspective);

}  // namespace BallGeometry

}  // namespace tesselwick
