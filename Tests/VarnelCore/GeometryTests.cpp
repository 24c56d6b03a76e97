/*
 * Checks the arithmetic behind crops, the segment wheel and trim ranges, with no image files
 * involved. Tables of inputs and expected results drive the crop, segment and range construction
 * tests; accepted crops are compared as pixels, refused ones by error message. Wheel cases pass
 * through polar, which turns a radius and an angle into the point given to index. The drag test
 * keeps moving one range, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "VarnelCore/Model/NormalizedCrop.h"
#include "VarnelCore/Model/TrimRange.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/WheelGeometry.h"

namespace varnel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Fractions times size are rounded down: 0.35 × 11 = 3.85 gives 3 and 0.65 × 11 = 7.15 gives 7.
// Even mode lowers a size to an even number. In the 1 << 20 row, origin 524288 plus size 524289
// overshoots by one pixel, so the origin becomes 524287.
TEST(NormalizedCropPixels, RoundsDownAndPullsBackInside) {
    struct Case {
        NormalizedCrop crop;
        std::int64_t width, height;
        bool even;
        PixelRect expected;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 1001, 601, true, {0, 0, 1000, 600}},
        {{0, 0, 1, 1}, 1001, 601, false, {0, 0, 1001, 601}},
        {{0.5, 0.5, 0.5, 0.5}, 101, 101, true, {50, 50, 50, 50}},
        {{0.5, 0.5, 0.5, 0.5}, 101, 101, false, {50, 50, 50, 50}},
        {{0.6, 0, 0.4000005, 1}, 1000, 10, false, {600, 0, 400, 10}},
        // Within the tolerance past the edge: the origin is pulled back, the size kept.
        {{0.5, 0, 0.5 + 1.0 / (1 << 20), 1}, 1 << 20, 1, false, {524287, 0, 524289, 1}},
        {{0.9, 0.9, 0.1000001, 0.1000001}, 10, 10, false, {9, 9, 1, 1}},
        {{0.35, 0, 0.65, 1}, 11, 1, false, {3, 0, 7, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.crop.pixels(c.width, c.height, c.even), c.expected)
            << c.crop.x << "," << c.crop.y << "," << c.crop.width << "," << c.crop.height;
    }
}

// A crop of 0.001 × 500 rounds down to 0 pixels and is too small, while 0.5 + 0.6 leaves the
// picture. The last row overshoots by 2 millionths and is refused; about 0.95 millionths passes in
// the test above, so the tolerance lies between them.
TEST(NormalizedCropPixels, RefusesInvalidAndTinyCrops) {
    const std::pair<NormalizedCrop, const char*> cases[] = {
        {{0, 0, 0.001, 0.5}, texts::kCropTooSmall},
        {{0.5, 0, 0.6, 1}, texts::kCropOutside},
        {{kNaN, 0, 0.5, 0.5}, texts::kCropOutside},
        {{0, kNaN, 0.5, 0.5}, texts::kCropOutside},
        {{0, 0, kNaN, 0.5}, texts::kCropOutside},
        {{0, 0, 0.5, kNaN}, texts::kCropOutside},
        {{0, 0, kInfinity, 0.5}, texts::kCropOutside},
        {{-0.1, 0, 0.5, 0.5}, texts::kCropOutside},
        {{0, 0, 0, 0.5}, texts::kCropOutside},
        {{0, 0.5, 0.5, 0.500002}, texts::kCropOutside},
    };
    for (const auto& [crop, message] : cases) {
        try {
            crop.pixels(500, 500, true);
            ADD_FAILURE() << crop.x << "," << crop.y << "," << crop.width << "," << crop.height;
        } catch (const VarnelError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

Point polar(Point center, double radius, double degreesClockwiseFromUp) {
    // Here y grows downward, so angle 0 gives a point straight above the centre and 90 one to its
    // right.
    double radians = degreesClockwiseFromUp * std::numbers::pi / 180;
    return {center.x + radius * std::sin(radians), center.y - radius * std::cos(radians)};
}

// Segment 0 is centred on the top, so with four segments it reaches 45° to either side. With six,
// the boundaries lie at 30°, 90° and so on, which puts 61° in segment 1. A count of zero or less
// yields no segment.
TEST(WheelGeometryIndex, SegmentsClockwiseFromTheTop) {
    WheelGeometry wheel{{180, 180}, 66, 164};
    struct Case {
        double radius, degrees;
        int count;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {100, 0, 4, 0},   {100, 90, 4, 1},  {100, 180, 4, 2}, {100, 270, 4, 3},
        {100, 45, 4, std::nullopt},          // a boundary
        {100, 45 + 3.0, 4, std::nullopt},    // inside the band (3° ≈ 0.052 rad)
        {100, 45 + 3.5, 4, 1},               // just past it
        {164, 0, 4, 0},   {66, 0, 4, 0},     // both radii belong to the ring
        {164.001, 0, 4, std::nullopt}, {65.999, 0, 4, std::nullopt}, {0, 0, 4, std::nullopt},
        {100, 0, 0, std::nullopt},  {100, 0, -1, std::nullopt},
        {100, 0, 1, 0},   {100, 180, 1, std::nullopt},  // one segment: the band lies below
        {100, 359, 6, 0}, {100, 61, 6, 1},  {100, 299, 6, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wheel.index(polar(wheel.center, c.radius, c.degrees), c.count), c.expected)
            << c.radius << " at " << c.degrees << "° of " << c.count;
    }
    EXPECT_EQ(wheel.index({kNaN, 180}, 4), std::nullopt);
}

TEST(WheelGeometryFrame, StaysOnScreen) {
    const Rect screen{{0, 0}, {1440, 900}};
    const Size size{300, 200};
    EXPECT_EQ(WheelGeometry::frame({10, 10}, size, screen).origin, (Point{0, 0}));
    // The frame is centred on the point and then pushed inside: the origin stops at 1440 − 300 =
    // 1140 and 900 − 200 = 700.
    EXPECT_EQ(WheelGeometry::frame({1430, 890}, size, screen).origin, (Point{1140, 700}));
    EXPECT_EQ(WheelGeometry::frame({700, 450}, size, screen).origin, (Point{550, 350}));
    // A frame wider than the screen cannot fit, so it is pinned to the left edge.
    EXPECT_EQ(WheelGeometry::frame({700, 450}, {2000, 200}, screen).origin.x, 0);
    EXPECT_EQ(WheelGeometry::frame({700, 450}, size, screen).size, size);
    // With a screen that does not start at zero, the largest origin is 100 + 400 − 300 = 200 and
    // 50 + 300 − 200 = 150.
    const Rect offset{{100, 50}, {400, 300}};
    EXPECT_EQ(WheelGeometry::frame({0, 0}, size, offset).origin, (Point{100, 50}));
    EXPECT_EQ(WheelGeometry::frame({1000, 1000}, size, offset).origin, (Point{200, 150}));
}

// A negative, NaN or infinite duration becomes 0. A NaN start falls back to 0 and a NaN end to the
// duration. The start leaves room for the minimum length, so 12 becomes 9.99, and an end too close
// to the start is raised, so 4 becomes 4.01.
TEST(TrimRangeBuilding, ClampsAnyThreeNumbers) {
    struct Case {
        double duration, start, end;
        double expectedDuration, expectedStart, expectedEnd;
    };
    const Case cases[] = {
        {10, 12, 3, 10, 9.99, 10},   {-1, 0, 1, 0, 0, 0},   {10, 2, kInfinity, 10, 2, 10},
        {10, kNaN, kNaN, 10, 0, 10}, {kNaN, 1, 2, 0, 0, 0}, {kInfinity, 1, 2, 0, 0, 0},
        {10, -5, 5, 10, 0, 5},       {0.005, 0, 0, 0.005, 0, 0.005}, {10, 4, 4, 10, 4, 4.01},
    };
    for (const auto& c : cases) {
        TrimRange range(c.duration, c.start, c.end);
        EXPECT_DOUBLE_EQ(range.duration(), c.expectedDuration) << c.duration << " " << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(range.start(), c.expectedStart) << c.duration << " " << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(range.end(), c.expectedEnd) << c.duration << " " << c.start << " " << c.end;
    }
    EXPECT_DOUBLE_EQ(TrimRange(10, 0, 1).minimumLength(), 0.01);
    // A duration below 0.01 is itself the minimum length, since nothing longer would fit.
    EXPECT_DOUBLE_EQ(TrimRange(0.004, 0, 1).minimumLength(), 0.004);
}

TEST(TrimRangeDrags, KeepTheMinimumLength) {
    TrimRange range(10, 2, 5);
    // The end does not give way: the start stops at 5 − 0.01.
    range.moveStart(7);
    EXPECT_DOUBLE_EQ(range.start(), 4.99);
    EXPECT_DOUBLE_EQ(range.end(), 5);
    range.moveEnd(1);
    EXPECT_DOUBLE_EQ(range.end(), 5);
    EXPECT_DOUBLE_EQ(range.start(), 4.99);
    TrimRange before = range;
    // NaN must leave the range as it was. Minus infinity also changes nothing, because the end
    // already stands at its lower bound.
    range.moveStart(kNaN);
    range.moveEnd(kNaN);
    range.moveEnd(-kInfinity);
    EXPECT_EQ(range, before);
    range.moveStart(-3);
    EXPECT_EQ(range.start(), 0);
    range.moveEnd(42);
    EXPECT_EQ(range.end(), 10);
}

}  // namespace
}  // namespace varnel
