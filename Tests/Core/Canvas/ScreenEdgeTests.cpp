/*
 * Checks when a point counts as lying at the right edge of a screen, with a tolerance of 2 points.
 * A table of rows runs through one parameterised test against a 1440 by 900 screen, to which a row
 * can add neighbours. A separate test covers overlapping screens and an empty screen list.
 */
#include <gtest/gtest.h>

#include "Canvas/ScreenEdge.h"

namespace tesselwick {
namespace {

struct EdgeRow {
    Point point;
    std::vector<Rect> neighbours;
    bool atEdge;
};

class ScreenEdgeTest : public ::testing::TestWithParam<EdgeRow> {};

TEST_P(ScreenEdgeTest, RightEdgeOfTheFirstScreenHoldingThePoint) {
    std::vector<Rect> screens{Rect(0, 0, 1440, 900)};
    // Neighbours go behind the 1440 by 900 screen, so that screen stays the first to hold the
    // point whatever a row adds.
    screens.insert(screens.end(), GetParam().neighbours.begin(), GetParam().neighbours.end());
    EXPECT_EQ(ScreenEdge::isAtRightEdge(GetParam().point, screens, 2), GetParam().atEdge);
}

// With a tolerance of 2 the edge starts at 1440 - 2 = 1438, which still counts, while 1437 does
// not.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenEdgeTest,
    ::testing::Values(EdgeRow{{1439.5, 450}, {}, true}, EdgeRow{{1440, 450}, {}, true},
                      EdgeRow{{1437, 450}, {}, false}, EdgeRow{{1438, 450}, {}, true},
                      // The 10 % bands, their ends included.
                      EdgeRow{{1439, 90}, {}, false}, EdgeRow{{1439, 810}, {}, false},
                      EdgeRow{{1439, 90.5}, {}, true}, EdgeRow{{1439, 809.5}, {}, true},
                      EdgeRow{{1439, 450}, {Rect(1440, 0, 1920, 1080)}, false},
                      EdgeRow{{1439, 450}, {Rect(1440, 500, 1920, 1080)}, true},
                      // Off every screen, or past the edge.
                      EdgeRow{{1441, 450}, {}, false}, EdgeRow{{1440, 900}, {}, false}));

TEST(ScreenEdge, OnlyTheFirstHoldingScreenIsExamined) {
    // Two overlapping screens: the point is on the second one's edge but inside the first.
    std::vector<Rect> screens{Rect(0, 0, 2000, 900), Rect(0, 0, 1440, 900)};
    EXPECT_FALSE(ScreenEdge::isAtRightEdge({1440, 450}, screens, 2));
    EXPECT_FALSE(ScreenEdge::isAtRightEdge({0, 0}, {}, 2));
}

}  // namespace
}  // namespace tesselwick
