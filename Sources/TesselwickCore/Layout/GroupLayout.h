#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"
#include "Foundation/Size.h"
#include "Foundation/UUID.h"
#include "Layout/LayoutGroup.h"
#include "Layout/LayoutResult.h"

namespace tesselwick {

// Geometry shared by every arranging operation: packing cards into the columns
// of a region, arranging whole regions, and finding free space. Pure functions.
namespace GroupLayout {

inline constexpr Size cardSize{200, 214};  // assumed for a card of unknown size
inline constexpr double cardGap = 20;       // between cards in a column, and between columns
inline constexpr double regionPadding = 32;
inline constexpr double regionGap = 120;
inline constexpr double clearance = 40;    // what callers pass to nearestFreeRect
inline constexpr double headerHeight = 40;
inline constexpr double columnPitch = 220;  // card width + gap, whatever the card widths
inline constexpr double emptyRegionHeight = headerHeight + 2 * regionPadding;  // a packed region's least height

struct Packing {
    std::vector<Point> origins;  // one per packed size, in order
    Size regionSize;
};

struct RegionSizing {
    Size size;
    int columns = 1;
};

// ⌈√(max(n, 1) × 1.6)⌉, at least 1.
int columns(std::int64_t count);
// Masonry: each card goes to the column with the smallest bottom (leftmost on a tie).
Packing pack(std::span<const Size> sizes, int columns, Point regionOrigin);
// The region that `count` default-sized cards need.
RegionSizing regionSize(std::int64_t count);
double contentTop(Point regionOrigin);
// The width of a region of `columns` card columns (at least 1).
double regionWidth(int columns);
double columnX(int column, double regionMinX);

// The nearest spot for `rect` that keeps `clearance` from every obstacle; `rect`
// itself when it overlaps none.
Rect nearestFreeRect(const Rect& rect, std::span<const Rect> obstacles, double clearance);

// Packs each group with members into a region, arranges the regions (near
// their anchors when every group has one, else on shelves) and moves the whole
// so that its top-left lands on `at`. Cards without a size get cardSize.
LayoutResult layout(std::span<const LayoutGroup> groups, const std::unordered_map<UUID, Size>& sizes,
                    Point at);
// layout(groups, sizes, at).bounds(), without placing each card.
std::optional<Rect> layoutBounds(std::span<const LayoutGroup> groups, const std::unordered_map<UUID, Size>& sizes,
                                 Point at);

// Steps of arranging regions; public so each can be checked on its own.
// Rows of regions, wrapping at a width near the square of their total area.
std::vector<Rect> shelfPack(std::span<const Size> sizes);
// Regions placed at their scaled anchors and pushed apart; falls back to shelves
// when overlaps remain. One size per anchor.
std::vector<Rect> anchoredFrames(std::span<const Point> anchors, std::span<const Size> sizes);
bool hasOverlap(std::span<const Rect> frames);

}  // namespace GroupLayout
}  // namespace tesselwick
