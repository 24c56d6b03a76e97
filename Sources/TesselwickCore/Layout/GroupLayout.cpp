/*
 * Packs cards into the columns of a region and works out the region's size. pack starts all
 * columns at the content top and hands their bottoms to one of two packers, which place the cards
 * and advance the bottoms in place. The region's height is then read from the greatest bottom, its
 * width from the column count alone. Finite input goes through a heap, anything else through a
 * plain scan with the same placement rule.
 */
#include "Layout/GroupLayout.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"

namespace tesselwick::GroupLayout {

// Five cards give √8 ≈ 2.83, so 3 columns. A count of one, zero or less gives √1.6 ≈ 1.26, so 2.
int columns(std::int64_t count) {
    const double m = static_cast<double>(std::max<std::int64_t>(count, 1));
    return std::max(1, clampToInt(std::ceil(std::sqrt(m * 1.6))));
}

double contentTop(Point regionOrigin) { return regionOrigin.y + headerHeight + regionPadding; }

// Three columns take 3 × 200 + 2 × 20 + 2 × 32 = 704. Card widths play no part, as columns have a
// fixed pitch.
double regionWidth(int columns) {
    const double count = std::max(columns, 1);
    return count * cardSize.width + (count - 1) * cardGap + 2 * regionPadding;
}

// Columns count from 0. Column 2 of a region at x 0 starts at 32 + 2 × 220 = 472 and ends at 672,
// which leaves the padding of 32 inside a width of 704.
double columnX(int column, double regionMinX) {
    return regionMinX + regionPadding + column * columnPitch;
}

namespace {

// `bottom` is where the column's next card starts, so it already includes the gap after the
// previous card.
struct ColumnBottom {
    double bottom;
    int column;
};

// Heap order with the lowest bottom on top, the leftmost column on a tie.
bool liesBelow(const ColumnBottom& a, const ColumnBottom& b) {
    // The standard heap functions keep the greatest element in front, so the comparison is
    // reversed to bring up the smallest bottom.
    return a.bottom > b.bottom || (a.bottom == b.bottom && a.column > b.column);
}

// Heights and the origin's y feed the bottoms that get compared. Widths and the origin's x do not,
// so they are not tested.
bool allFinite(std::span<const Size> sizes, Point regionOrigin) {
    return std::isfinite(regionOrigin.y) &&
           std::all_of(sizes.begin(), sizes.end(), [](const Size& size) { return std::isfinite(size.height); });
}

// Each card under the column with the lowest bottom, found through a heap:
// a group of n cards in √n columns costs n·log n rather than n·√n.
void packThroughHeap(std::span<const Size> sizes, std::vector<double>& bottoms, Point regionOrigin,
                     std::vector<Point>& origins) {
    std::vector<ColumnBottom> heap;
    heap.reserve(bottoms.size());
    for (std::size_t column = 0; column < bottoms.size(); ++column)
        heap.push_back({bottoms[column], static_cast<int>(column)});
    std::make_heap(heap.begin(), heap.end(), liesBelow);
    for (const Size& size : sizes) {
        std::pop_heap(heap.begin(), heap.end(), liesBelow);
        // pop_heap has moved the smallest entry to the back, outside the heap, where its bottom
        // can change without breaking the heap order. push_heap then takes it in again.
        ColumnBottom& lowest = heap.back();
        origins.push_back({columnX(lowest.column, regionOrigin.x), lowest.bottom});
        lowest.bottom += size.height + cardGap;
        std::push_heap(heap.begin(), heap.end(), liesBelow);
    }
    // The heap's order is not the column order, so the bottoms go back by column number for pack
    // to read.
    for (const ColumnBottom& entry : heap) bottoms[static_cast<std::size_t>(entry.column)] = entry.bottom;
}

// The same by looking at every column: a NaN orders nothing, and
// min_element's first-of-equals settles it as it always has.
void packScanningColumns(std::span<const Size> sizes, std::vector<double>& bottoms, Point regionOrigin,
                         std::vector<Point>& origins) {
    for (const Size& size : sizes) {
        const auto lowest = std::min_element(bottoms.begin(), bottoms.end());
        const int column = static_cast<int>(lowest - bottoms.begin());
        origins.push_back({columnX(column, regionOrigin.x), *lowest});
        *lowest += size.height + cardGap;
    }
}

}  // namespace

Packing pack(std::span<const Size> sizes, int columns, Point regionOrigin) {
    const int count = std::max(columns, 1);
    std::vector<double> bottoms(count, contentTop(regionOrigin));
    Packing packing;
    packing.origins.reserve(sizes.size());
    if (allFinite(sizes, regionOrigin))
        packThroughHeap(sizes, bottoms, regionOrigin, packing.origins);
    else
        packScanningColumns(sizes, bottoms, regionOrigin, packing.origins);
    const double width = regionWidth(count);
    double height = emptyRegionHeight;
    if (!sizes.empty()) {
        const double bottom = *std::max_element(bottoms.begin(), bottoms.end());
        // Takes off the gap after the last card and adds the lower padding. One default card at
        // origin 0 starts at 72, leaves a bottom of 72 + 214 + 20 = 306, and gives a height of 306
        // - 20 + 32 = 318.
        height = (bottom - cardGap) - regionOrigin.y + regionPadding;
    }
    packing.regionSize = {width, height};
    return packing;
}

RegionSizing regionSize(std::int64_t count) {
    const int columnCount = columns(count);
    // A count of zero or less is sized as one card, so the result is not the empty region's
    // height.
    const std::vector<Size> sizes(static_cast<std::size_t>(std::max<std::int64_t>(count, 1)), cardSize);
    return {pack(sizes, columnCount, {0, 0}).regionSize, columnCount};
}

}  // namespace tesselwick::GroupLayout
