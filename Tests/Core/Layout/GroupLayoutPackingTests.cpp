#include <gtest/gtest.h>

#include <vector>

#include "Layout/GroupLayout.h"

namespace tesselwick {
namespace {

TEST(GroupLayoutColumns, GrowWithTheSquareRootOfTheCount) {
    const struct {
        std::int64_t count;
        int columns;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {10, 4}, {11, 5},
                 {15, 5}, {16, 6}, {22, 6}, {23, 7}, {30, 7}, {31, 8}, {40, 8}, {-5, 2}};
    for (const auto& c : cases) EXPECT_EQ(GroupLayout::columns(c.count), c.columns) << c.count;
}

TEST(GroupLayoutPack, NoCardsGiveAnEmptyRegionOfFullWidth) {
    const auto packing = GroupLayout::pack({}, 3, {10, 20});
    EXPECT_TRUE(packing.origins.empty());
    EXPECT_EQ(packing.regionSize, (Size{704, 104}));
}

TEST(GroupLayoutPack, PutsEachCardUnderTheShortestColumn) {
    const std::vector<Size> sizes{{200, 214}, {200, 300}, {200, 112}};
    const auto packing = GroupLayout::pack(sizes, 2, {0, 0});
    EXPECT_EQ(packing.origins, (std::vector<Point>{{32, 72}, {252, 72}, {32, 306}}));
    EXPECT_EQ(packing.regionSize, (Size{484, 450}));
}

TEST(GroupLayoutPack, OffsetsByTheRegionOriginAndIgnoresCardWidths) {
    const std::vector<Size> sizes{{50, 100}, {999, 100}, {10, 100}, {10, 100}};
    const auto packing = GroupLayout::pack(sizes, 3, {-100, 1000});
    // Equal bottoms: the leftmost column wins, so the fourth card goes under the first.
    EXPECT_EQ(packing.origins,
              (std::vector<Point>{{-68, 1072}, {152, 1072}, {372, 1072}, {-68, 1192}}));
    EXPECT_EQ(packing.regionSize, (Size{704, 72 + 220 + 32}));
}

TEST(GroupLayoutPack, TreatsZeroOrNegativeColumnsAsOne) {
    const std::vector<Size> sizes{{200, 100}, {200, 100}};
    const auto packing = GroupLayout::pack(sizes, 0, {0, 0});
    EXPECT_EQ(packing.origins, (std::vector<Point>{{32, 72}, {32, 192}}));
    EXPECT_EQ(packing.regionSize, (Size{264, 72 + 220 + 32}));
}

TEST(GroupLayoutRegionSize, MatchesTheTableOfDefaultRegions) {
    const struct {
        std::int64_t count;
        int columns;
        Size size;
    } cases[] = {{0, 2, {484, 318}},  {1, 2, {484, 318}}, {2, 2, {484, 318}},  {3, 3, {704, 318}},
                 {4, 3, {704, 552}},  {5, 3, {704, 552}}, {6, 4, {924, 552}},  {8, 4, {924, 552}},
                 {9, 4, {924, 786}},  {10, 4, {924, 786}}, {20, 6, {1364, 1020}}};
    for (const auto& c : cases) {
        const auto sizing = GroupLayout::regionSize(c.count);
        EXPECT_EQ(sizing.columns, c.columns) << c.count;
        EXPECT_EQ(sizing.size, c.size) << c.count;
    }
}

TEST(GroupLayoutGeometry, ContentTopAndColumnX) {
    EXPECT_EQ(GroupLayout::contentTop({5, 10}), 82);
    EXPECT_EQ(GroupLayout::columnX(0, 100), 132);
    EXPECT_EQ(GroupLayout::columnX(3, -10), 682);
}

}  // namespace
}  // namespace tesselwick
