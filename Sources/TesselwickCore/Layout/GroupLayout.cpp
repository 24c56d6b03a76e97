#include "Layout/GroupLayout.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"

namespace tesselwick::GroupLayout {

int columns(std::int64_t count) {
    const double m = static_cast<double>(std::max<std::int64_t>(count, 1));
    return std::max(1, clampToInt(std::ceil(std::sqrt(m * 1.6))));
}

double contentTop(Point regionOrigin) { return regionOrigin.y + headerHeight + regionPadding; }

double regionWidth(int columns) {
    const double count = std::max(columns, 1);
    return count * cardSize.width + (count - 1) * cardGap + 2 * regionPadding;
}

double columnX(int column, double regionMinX) {
    return regionMinX + regionPadding + column * columnPitch;
}

Packing pack(std::span<const Size> sizes, int columns, Point regionOrigin) {
    const int count = std::max(columns, 1);
    std::vector<double> bottoms(count, contentTop(regionOrigin));
    Packing packing;
    packing.origins.reserve(sizes.size());
    for (const Size& size : sizes) {
        // min_element keeps the first of equal bottoms: the leftmost column wins.
        const auto lowest = std::min_element(bottoms.begin(), bottoms.end());
        const int column = static_cast<int>(lowest - bottoms.begin());
        packing.origins.push_back({columnX(column, regionOrigin.x), *lowest});
        *lowest += size.height + cardGap;
    }
    const double width = regionWidth(count);
    double height = emptyRegionHeight;
    if (!sizes.empty()) {
        const double bottom = *std::max_element(bottoms.begin(), bottoms.end());
        height = (bottom - cardGap) - regionOrigin.y + regionPadding;
    }
    packing.regionSize = {width, height};
    return packing;
}

RegionSizing regionSize(std::int64_t count) {
    const int columnCount = columns(count);
    const std::vector<Size> sizes(static_cast<std::size_t>(std::max<std::int64_t>(count, 1)), cardSize);
    return {pack(sizes, columnCount, {0, 0}).regionSize, columnCount};
}

}  // namespace tesselwick::GroupLayout
