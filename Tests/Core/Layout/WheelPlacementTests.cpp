#include <gtest/gtest.h>

#include "Layout/WheelPlacement.h"

using namespace tesselwick;

namespace {

const Rect kBounds(0, 0, 1000, 800);
const Size kPanel{200, 100};
constexpr double kGap = 10;

Rect place(const Rect& anchor, Point pointer = {500, 400}, Size size = kPanel, const Rect& bounds = kBounds) {
    return WheelPlacement::frame(size, anchor, pointer, bounds, kGap);
}

}  // namespace

TEST(WheelPlacementTest, CandidatesThatFitInOrder) {
    struct Case {
        const char* what;
        Rect anchor;
        Rect expected;
    };
    const Case cases[] = {
        {"room everywhere: right", Rect(400, 350, 100, 100), Rect(510, 350, 200, 100)},
        {"touching the right edge: left", Rect(900, 350, 100, 100), Rect(690, 350, 200, 100)},
        {"right edge exactly on the bounds", Rect(690, 350, 100, 100), Rect(800, 350, 200, 100)},
        {"as wide as the bounds: below", Rect(0, 100, 1000, 100), Rect(400, 210, 200, 100)},
        {"as wide, at the bottom: above", Rect(0, 650, 1000, 150), Rect(400, 540, 200, 100)},
    };
    for (const auto& c : cases) EXPECT_EQ(place(c.anchor), c.expected) << c.what;
}

TEST(WheelPlacementTest, ClampedCandidateThatClearsTheAnchor) {
    // Tall, wide anchor: nothing fits; the right-hand panel is pushed back to
    // the bounds' right edge, overlapping the anchor by exactly 2 points.
    Rect anchor(0, 0, 802, 800);
    EXPECT_EQ(place(anchor), Rect(800, 350, 200, 100));
    // 3 points of overlap is too much on the right; on the left the panel
    // clamps to x 0 and covers the anchor too, so the pointer decides.
    Rect wider(0, 0, 803, 800);
    EXPECT_EQ(place(wider, {100, 790}), Rect(0, 700, 200, 100));
}

TEST(WheelPlacementTest, PointerFallbackIsClampedEvenOverTheAnchor) {
    Rect anchor(0, 0, 1000, 800);
    EXPECT_EQ(place(anchor, {500, 400}), Rect(400, 350, 200, 100));
    EXPECT_EQ(place(anchor, {-50, 900}), Rect(0, 700, 200, 100));
}

TEST(WheelPlacementTest, PanelLargerThanTheBoundsEndsAtTheirTopLeft) {
    const Rect bounds(10, 20, 100, 50);
    for (Rect anchor : {Rect(30, 30, 10, 10), Rect(500, 500, 10, 10), Rect(-300, -300, 5, 5)}) {
        for (Point pointer : {Point{0, 0}, Point{1000, 1000}}) {
            EXPECT_EQ(place(anchor, pointer, Size{300, 200}, bounds), Rect(10, 20, 300, 200));
        }
    }
}
