/*
 * Spreads points evenly over a unit sphere and projects them for a turning, tilted ball.
 */
#include "Canvas/BallGeometry.h"

#include <cmath>

namespace tesselwick::BallGeometry {

namespace {

// π × (3 − √5): consecutive points turn by this much, so none line up.
constexpr double kGoldenAngle = 2.399963229728653;

}  // namespace

std::vector<SpherePoint> points(int count) {
    if (count <= 0) return {};
    // The spiral would put a single point at the side, (1, 0, 0); this one faces the viewer.
    if (count == 1) return {SpherePoint{0, 0, 1}};
    std::vector<SpherePoint> result;
    result.reserve(static_cast<std::size_t>(count));
    const double n = count;
    for (int i = 0; i < count; ++i) {
        // The half step keeps points off the poles: 4 points get y = 0.75, 0.25, -0.25 and -0.75.
        const double y = 1 - (i + 0.5) * 2 / n;
        const double r = std::sqrt(1 - y * y);
        const double theta = i * kGoldenAngle;
        result.push_back({std::cos(theta) * r, y, std::sin(theta) * r});
    }
    return result;
}

Projection project(const SpherePoint& p, double angle, double tilt, double perspective) {
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const double x1 = p.x * cosA + p.z * sinA;
    const double z1 = p.z * cosA - p.x * sinA;
    const double cosT = std::cos(tilt), sinT = std::sin(tilt);
    const double y2 = p.y * cosT - z1 * sinT;
    const double z2 = p.y * sinT + z1 * cosT;
    // On the unit sphere z2 is at most 1, so the divisor stays positive. At a distance of 3 the
    // nearest point scales by 1.5, the farthest by 0.75.
    const double s = perspective > 1 ? perspective / (perspective - z2) : 1;
    return {x1 * s, y2 * s, s, (z2 + 1) / 2};
}

}  // namespace tesselwick::BallGeometry
