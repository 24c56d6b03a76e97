/*
 * Checks how whole regions are placed, without regard to the cards in them. shelfPack lays sizes
 * out in rows from the origin. anchoredFrames centres regions on scaled anchors, pushes
 * overlapping ones apart and, if that does not settle, hands over to the shelves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Layout/GroupLayout.h"

namespace tesselwick {
namespace {

TEST(GroupLayoutShelfPack, WrapsAtTheTargetWidth) {
    // Regions on a shelf are 120 apart, so the second starts at 484 + 120 = 604. The next shelf
    // clears the tallest region above it: 552 + 120 = 672, not 318 + 120.
    const std::vector<Size> sizes{{484, 318}, {704, 552}, {484, 318}};
    // Target width ≈ 1352.8: the third region would end at 1792 and wraps.
    EXPECT_EQ(GroupLayout::shelfPack(sizes),
              (std::vector<Rect>{{0, 0, 484, 318}, {604, 0, 704, 552}, {0, 672, 484, 318}}));
}

TEST(GroupLayoutShelfPack, SingleAndNoRegions) {
    EXPECT_TRUE(GroupLayout::shelfPack({}).empty());
    const std::vector<Size> one{{300, 50}};
    EXPECT_EQ(GroupLayout::shelfPack(one), (std::vector<Rect>{{0, 0, 300, 50}}));
}

TEST(GroupLayoutShelfPack, AWideRegionGetsAShelfOfItsOwn) {
    // The wide region keeps its full width instead of being shrunk, and the shelves start at 0,
    // 100 + 120 = 220 and 440.
    const std::vector<Size> sizes{{100, 100}, {5000, 100}, {100, 100}};
    EXPECT_EQ(GroupLayout::shelfPack(sizes),
              (std::vector<Rect>{{0, 0, 100, 100}, {0, 220, 5000, 100}, {0, 440, 100, 100}}));
}

TEST(GroupLayoutOverlap, NeedsPositiveArea) {
    const std::vector<Rect> touching{{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 10, 10}};
    EXPECT_FALSE(GroupLayout::hasOverlap(touching));
    // The first and third rectangles share the 1 by 1 square at (9, 9), so comparing only
    // neighbours in the list would miss it.
    const std::vector<Rect> overlapping{{0, 0, 10, 10}, {50, 50, 1, 1}, {9, 9, 10, 10}};
    EXPECT_TRUE(GroupLayout::hasOverlap(overlapping));
}

TEST(GroupLayoutAnchored, OneAnchorSitsAtTheOrigin) {
    // A single anchor's value is dropped, and the region's top-left corner, not its centre, lands
    // on the origin.
    const std::vector<Point> anchors{{57, -3}};
    const std::vector<Size> sizes{{484, 318}};
    EXPECT_EQ(GroupLayout::anchoredFrames(anchors, sizes), (std::vector<Rect>{{0, 0, 484, 318}}));
}

TEST(GroupLayoutAnchored, ScalesAnchorsThatDoNotOverlap) {
    // Frames are centred on their scaled anchors: 1006 − 242 = 764 for the second region's x, 1006
    // − 159 = 847 for the third one's y.
    const std::vector<Point> anchors{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<Size> sizes(3, Size{484, 318});
    // Scale 484 × √3 × 1.2 ≈ 1006.
    EXPECT_EQ(GroupLayout::anchoredFrames(anchors, sizes),
              (std::vector<Rect>{{-242, -159, 484, 318}, {764, -159, 484, 318}, {-242, 847, 484, 318}}));
}

TEST(GroupLayoutAnchored, CoincidingAnchorsStackInOneColumn) {
    const std::vector<Point> anchors(3, Point{5, 5});
    const std::vector<Size> sizes(3, Size{484, 318});
    const auto frames = GroupLayout::anchoredFrames(anchors, sizes);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FALSE(GroupLayout::hasOverlap(frames));
    for (const Rect& frame : frames) EXPECT_EQ(frame.minX(), frames[0].minX());
    // The first pair splits vertically: region 0 goes up, region 1 down.
    EXPECT_LT(frames[0].minY(), frames[1].minY());
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        for (std::size_t j = i + 1; j < frames.size(); ++j) {
            // 318 + 120 is the centre distance at a full gap; the 1 leaves room for rounding.
            EXPECT_GE(std::abs(frames[i].midY() - frames[j].midY()), 318 + 120 - 1);
        }
    }
}

TEST(GroupLayoutAnchored, PushesAnOverlappingPairExactlyApart) {
    // Each centre moves by half of the missing 50.3, to y −25.1 and 194.9, hence tops of −75 and
    // 145. x is left alone: 42.4 − 50 rounds to −8.
    const std::vector<Point> anchors{{0, 0}, {0.05, 0.2}};
    const std::vector<Size> sizes(2, Size{100, 100});
    // Scale 100 × √2 × 1.2 ÷ 0.2 ≈ 848.5: centres (0, 0) and (42.4, 169.7). The
    // vertical overlap is relatively smaller, so they split to 220 apart vertically.
    EXPECT_EQ(GroupLayout::anchoredFrames(anchors, sizes),
              (std::vector<Rect>{{-50, -75, 100, 100}, {-8, 145, 100, 100}}));
}

TEST(GroupLayoutAnchored, FallsBackToShelvesInAnchorOrderWhenOverlapsRemain) {
    // 56 regions on nearly one spot are still pushing each other after 500
    // passes. Anchor x descends with the index, so the shelves run in reverse.
    constexpr int count = 56;
    std::vector<Point> anchors;
    for (int i = 0; i < count; ++i) anchors.push_back({-0.001 * i, 0});
    const std::vector<Size> sizes(count, Size{484, 318});
    const auto frames = GroupLayout::anchoredFrames(anchors, sizes);
    const auto shelves = GroupLayout::shelfPack(sizes);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(count));
    // The sizes are equal, so only the assignment can differ: shelves[0] belongs to region 55,
    // whose anchor is leftmost.
    for (int m = 0; m < count; ++m) EXPECT_EQ(frames[count - 1 - m], shelves[m]) << m;
}

}  // namespace
}  // namespace tesselwick
