/*
 * Checks how cards are packed inside one region: the number of columns for a card count, the
 * masonry that puts each card under the shortest column, and the region size that results. Small
 * layouts are compared with fixed numbers. pack is then compared with packByScanning, a plain
 * model of the same rule, over generated card lists that include infinite and NaN heights. Both
 * use GroupLayout's geometry helpers, so contentTop and columnX are pinned separately at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Layout/GroupLayout.h"

namespace tesselwick {
namespace {

TEST(GroupLayoutColumns, GrowWithTheSquareRootOfTheCount) {
    // The rows sit on the steps: 10 cards still take 4 columns, 11 take 5. Counts of 0, 1 and even
    // −5 give the minimum of 2.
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
    // The width counts all three columns, 32 + 3 × 200 + 2 × 20 + 32 = 704, and the height is 72 +
    // 32.
    EXPECT_EQ(packing.regionSize, (Size{704, 104}));
}

TEST(GroupLayoutPack, PutsEachCardUnderTheShortestColumn) {
    // After two cards the columns are free from 72 + 214 + 20 = 306 and 72 + 300 + 20 = 392, so
    // the third card goes under the first. It ends at 306 + 112 = 418, below the second card's
    // 372, and 32 of padding makes 450.
    const std::vector<Size> sizes{{200, 214}, {200, 300}, {200, 112}};
    const auto packing = GroupLayout::pack(sizes, 2, {0, 0});
    EXPECT_EQ(packing.origins, (std::vector<Point>{{32, 72}, {252, 72}, {32, 306}}));
    EXPECT_EQ(packing.regionSize, (Size{484, 450}));
}

TEST(GroupLayoutPack, OffsetsByTheRegionOriginAndIgnoresCardWidths) {
    // Columns are 220 apart whatever the cards' widths, so the 999 wide card does not push the
    // third one along.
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

// Masonry as first written: every column looked at for every card.
GroupLayout::Packing packByScanning(const std::vector<Size>& sizes, int columns, Point origin) {
    // Holds the y at which each column's next card would start, so after a card it already
    // includes the gap below it.
    std::vector<double> bottoms(std::max(columns, 1), GroupLayout::contentTop(origin));
    GroupLayout::Packing packing;
    for (const Size& size : sizes) {
        // min_element returns the first of equal bottoms, which makes the leftmost column win.
        // Comparisons with NaN are false, so a NaN in column 0 stays the lowest and takes every
        // later card, while a NaN in another column is passed over.
        auto lowest = std::min_element(bottoms.begin(), bottoms.end());
        packing.origins.push_back({GroupLayout::columnX(int(lowest - bottoms.begin()), origin.x), *lowest});
        *lowest += size.height + GroupLayout::cardGap;
    }
    double height = GroupLayout::emptyRegionHeight;
    // The lowest column end carries one trailing gap, which is taken off before the padding is
    // added.
    if (!sizes.empty()) height = *std::max_element(bottoms.begin(), bottoms.end()) - GroupLayout::cardGap -
                                 origin.y + GroupLayout::regionPadding;
    // regionWidth gets the raw count, so it has to treat 0 as one column itself for the
    // zero-column runs to match pack.
    packing.regionSize = {GroupLayout::regionWidth(columns), height};
    return packing;
}

// Compares doubles bit for bit, so NaNs in the same places count as equal.
bool samePacking(const GroupLayout::Packing& a, const GroupLayout::Packing& b) {
    // NaN is an expected result here: with an infinite origin the region height is infinity minus
    // infinity.
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    if (a.origins.size() != b.origins.size()) return false;
    for (std::size_t i = 0; i < a.origins.size(); ++i)
        if (!same(a.origins[i].x, b.origins[i].x) || !same(a.origins[i].y, b.origins[i].y)) return false;
    return same(a.regionSize.width, b.regionSize.width) && same(a.regionSize.height, b.regionSize.height);
}

TEST(GroupLayoutPack, PlacesEveryCardAsLookingAtEveryColumnDoes) {
    // Infinity also arises from sums: 1.7e308 and 1e308 in one column exceed the largest double,
    // about 1.8e308.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<double> heights;  // drawn from, card by card
        Point origin;
    } cases[] = {
        {"few heights, many ties", {214, 214, 112, 300}, {0, 0}},
        {"fractional heights", {213.7, 99.25, 0.5, 400.125}, {-1234.5, 77.25}},
        {"zero and negative heights", {0, -50, 214, -400}, {10, 10}},
        {"heights that overflow to infinity", {1.7e308, 214, 1e308}, {0, 0}},
        {"an infinite height", {214, inf, 112}, {0, 0}},
        {"a NaN height", {214, nan, 300}, {0, 0}},
        {"an infinite origin", {214, 112}, {0, inf}},
        {"a NaN origin", {214, 112}, {5, nan}},
    };
    for (const auto& c : cases) {
        // Seeded afresh for each case, so failures repeat. Each count and each card takes one
        // draw, so all cases run through the same card counts.
        std::mt19937 random(7);
        for (int columns : {0, 1, 2, 3, 7, 40, 179}) {
            std::vector<Size> sizes;
            const int count = int(random() % 600);
            for (int i = 0; i < count; ++i) sizes.push_back({200, c.heights[random() % c.heights.size()]});
            EXPECT_TRUE(samePacking(GroupLayout::pack(sizes, columns, c.origin), packByScanning(sizes, columns, c.origin)))
                << c.name << ", " << columns << " columns, " << count << " cards";
        }
    }
}

TEST(GroupLayoutRegionSize, MatchesTheTableOfDefaultRegions) {
    // Each further row adds 214 + 20. Nine cards in 4 columns need 3 rows: 72 + 3 × 214 + 2 × 20 +
    // 32 = 786. A count of 0 still reserves one row, unlike pack without cards.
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
    // −10 + 32 + 3 × 220 = 682.
    EXPECT_EQ(GroupLayout::columnX(3, -10), 682);
}

}  // namespace
}  // namespace tesselwick
