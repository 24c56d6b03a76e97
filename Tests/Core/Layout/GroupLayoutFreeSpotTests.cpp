#include <gtest/gtest.h>

#include <vector>

#include "Layout/GroupLayout.h"

namespace tesselwick {
namespace {

Rect freeSpot(const Rect& rect, const std::vector<Rect>& obstacles, double clearance = 40) {
    return GroupLayout::nearestFreeRect(rect, obstacles, clearance);
}

TEST(GroupLayoutFreeSpot, ReturnsTheRectangleWhenNothingOverlapsIt) {
    const Rect r{0, 0, 100, 100};
    EXPECT_EQ(freeSpot(r, {}), r);
    // Touching, or closer than the clearance, is not overlapping.
    EXPECT_EQ(freeSpot(r, {{100, 0, 100, 100}}), r);
    EXPECT_EQ(freeSpot(r, {{110, 10, 50, 50}, {-30, 100, 20, 20}}), r);
}

TEST(GroupLayoutFreeSpot, MovesToTheNearestCandidateThatKeepsClearance) {
    EXPECT_EQ(freeSpot({0, 0, 100, 100}, {{50, 0, 100, 100}}), (Rect{-90, 0, 100, 100}));
}

TEST(GroupLayoutFreeSpot, PrefersTheSmallerYThenXAmongEqualDistances) {
    // Four candidates lie 140 away; the one above wins.
    EXPECT_EQ(freeSpot({0, 0, 100, 100}, {{0, 0, 100, 100}}), (Rect{0, -140, 100, 100}));
    // Above is blocked: left and right are equally near, and left has the smaller x.
    EXPECT_EQ(freeSpot({0, 0, 100, 100}, {{0, 0, 100, 100}, {0, -300, 100, 200}}),
              (Rect{-140, 0, 100, 100}));
}

TEST(GroupLayoutFreeSpot, ChecksCandidatesAgainstEveryObstacle) {
    // A wall of obstacles left and right of a central one: the nearest sides are
    // blocked, so the rectangle leaves vertically.
    const std::vector<Rect> obstacles{{0, 0, 100, 100}, {-250, -20, 100, 140}, {150, -20, 100, 140}};
    EXPECT_EQ(freeSpot({0, 0, 100, 100}, obstacles), (Rect{0, -140, 100, 100}));
}

TEST(GroupLayoutFreeSpot, FallsRightOfEverythingWhenNoCandidateIsClear) {
    // A grid of obstacles whose gaps are too narrow; candidate edges come from
    // the 60 nearest only, and all of those lie inside the grid.
    std::vector<Rect> obstacles;
    for (int i = -10; i <= 10; ++i) {
        for (int j = -10; j <= 10; ++j) obstacles.push_back({150.0 * i, 150.0 * j, 100, 100});
    }
    EXPECT_EQ(freeSpot({0, 0, 100, 100}, obstacles), (Rect{1640, 0, 100, 100}));
}

}  // namespace
}  // namespace tesselwick
