/*
 * Checks the geometry of a turning ball of items: points spreads a number of points over the unit
 * sphere, and project turns one of them, tilts it and gives its flat position, scale and depth.
 * Results are compared within 1e-12 because they pass through sines, cosines and roots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Canvas/BallGeometry.h"

using namespace tesselwick;

namespace {

void expectNear(const SpherePoint& actual, const SpherePoint& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

}  // namespace

TEST(BallGeometry, Constants) {
    EXPECT_EQ(BallGeometry::maxItems, 40);
    EXPECT_DOUBLE_EQ(BallGeometry::spinSpeed, std::numbers::pi / 20);
}

TEST(BallGeometry, PointsOfSmallCounts) {
    EXPECT_TRUE(BallGeometry::points(0).empty());
    EXPECT_TRUE(BallGeometry::points(-3).empty());
    // A single point is a case of its own and faces the viewer. The rule for larger counts would
    // put it at x 1, z 0 instead.
    EXPECT_EQ(BallGeometry::points(1), (std::vector<SpherePoint>{{0, 0, 1}}));
    auto two = BallGeometry::points(2);
    ASSERT_EQ(two.size(), 2u);
    // At height 0.5 the circle around the sphere has radius √(1 − 0.25) = √0.75. The second point
    // is turned by g radians about the y axis from the first.
    const double r = std::sqrt(0.75), g = 2.399963229728653;
    expectNear(two[0], {r, 0.5, 0});
    expectNear(two[1], {std::cos(g) * r, -0.5, std::sin(g) * r});
}

TEST(BallGeometry, EveryPointLiesOnTheSphereInEvenLatitudeSteps) {
    // The counts run well past maxItems, so points itself must not cap its result at 40.
    for (int n = 2; n <= 300; ++n) {
        auto points = BallGeometry::points(n);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& p = points[i];
            ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1, 1e-12) << n << " #" << i;
            if (i > 0) {
                ASSERT_NEAR(points[i - 1].y - p.y, 2.0 / n, 1e-12) << n << " #" << i;
            }
        }
        // The first point sits half a step below the pole: four points have heights 0.75, 0.25,
        // -0.25 and -0.75.
        EXPECT_NEAR(points.front().y, 1 - 1.0 / n, 1e-12);
    }
}

TEST(BallGeometry, Projections) {
    const double pi = std::numbers::pi;
    // A point on the y axis is unmoved by the turn, so only the tilt t counts: it lands at height
    // cos t and nearness sin t. The scale is p / (p − nearness), and depth maps nearness from
    // -1..1 to 0..1.
    auto axis = [](double t, double p) {
        const double s = p / (p - std::sin(t));
        return BallGeometry::Projection{0, std::cos(t) * s, s, (std::sin(t) + 1) / 2};
    };
    struct Case {
        const char* name;
        SpherePoint point;
        double angle, tilt, perspective;
        BallGeometry::Projection expected;
    };
    // A viewing distance of 1 would divide by zero for the front point, so distances up to 1, and
    // one that is no number, give scale 1 and leave x and y as they are.
    const Case cases[] = {
        {"front", {0, 0, 1}, 0, 0, 3.2, {0, 0, 3.2 / 2.2, 1}},
        {"turned to the back", {1, 0, 0}, pi / 2, 0, 3.2, {0, 0, 3.2 / 4.2, 0}},
        {"axis, no tilt", {0, 1, 0}, 1.3, 0, 3.2, axis(0, 3.2)},
        {"axis, ball tilt", {0, 1, 0}, 0, 0.32, 3.2, axis(0.32, 3.2)},
        {"axis, tilt at any angle", {0, 1, 0}, 4.1, 0.32, 3.2, axis(0.32, 3.2)},
        {"axis, steep tilt", {0, 1, 0}, -2, 1.1, 3.2, axis(1.1, 3.2)},
        {"flat at distance 1", {0, 0, 1}, 0, 0, 1, {0, 0, 1, 1}},
        {"flat at distance 0.5", {0.6, 0, 0.8}, 0, 0, 0.5, {0.6, 0, 1, 0.9}},
        {"flat at a distance that is no number", {0, 0, 1}, 0, 0, std::nan(""), {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = BallGeometry::project(c.point, c.angle, c.tilt, c.perspective);
        // A NaN in the result fails these checks too, since it is not within any distance of the
        // expected value.
        EXPECT_NEAR(p.x, c.expected.x, 1e-12);
        EXPECT_NEAR(p.y, c.expected.y, 1e-12);
        EXPECT_NEAR(p.scale, c.expected.scale, 1e-12);
        EXPECT_NEAR(p.depth, c.expected.depth, 1e-12);
    }
}
