/*
 * Places regions of given sizes so that they do not overlap, either in rows or near where their
 * anchors lie. anchoredFrames scales the anchors to the size of the regions, pushes the centers
 * apart and rounds the corners. If an overlap is left, it drops that result and packs rows in
 * anchor order instead. On both paths a frame has the same index as its size, which callers can
 * use to match them.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick::GroupLayout {

namespace {

// Parting one pair can push a region into another, so the passes might go on for long; this bounds
// them.
constexpr int kMaxPushPasses = 500;

double shelfWidth(std::span<const Size> sizes) {
    double area = 0;
    double widest = 0;
    for (const Size& size : sizes) {
        area += (size.width + regionGap) * (size.height + regionGap);
        widest = std::max(widest, size.width);
    }
    // The root of the total area, gaps included, is the side of a square that would hold it; 1.3
    // leaves room for uneven rows. The target is never narrower than the widest region.
    return std::max(1.3 * std::sqrt(area), widest);
}

// Needs at least one anchor and one size, as it dereferences the extremes and divides by the
// count; anchoredFrames calls it with two or more.
double anchorScale(std::span<const Point> anchors, std::span<const Size> sizes) {
    auto [minX, maxX] = std::minmax_element(anchors.begin(), anchors.end(),
                                            [](Point a, Point b) { return a.x < b.x; });
    auto [minY, maxY] = std::minmax_element(anchors.begin(), anchors.end(),
                                            [](Point a, Point b) { return a.y < b.y; });
    const double spread = std::max(maxX->x - minX->x, maxY->y - minY->y);
    double sideSum = 0;
    for (const Size& size : sizes) sideSum += std::max(size.width, size.height);
    const double meanSide = sideSum / static_cast<double>(sizes.size());
    // The larger spread of the anchors is brought to the mean side times the root of the count
    // times 1.2: four regions with a mean side of 100 spread over 240. The lower bound avoids
    // dividing by zero when all anchors coincide.
    return meanSide * std::sqrt(static_cast<double>(anchors.size())) * 1.2 /
           std::max(spread, 0.000001);
}

// Moves the pair apart along the axis where they overlap relatively least, so
// that they end exactly at the required distance. Returns whether it moved.
bool pushApart(Point& a, Point& b, Size sizeA, Size sizeB) {
    const double requiredX = (sizeA.width + sizeB.width) / 2 + regionGap;
    const double requiredY = (sizeA.height + sizeB.height) / 2 + regionGap;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double overlapX = requiredX - std::abs(dx);
    const double overlapY = requiredY - std::abs(dy);
    if (!(overlapX > 0 && overlapY > 0)) return false;
    // With 100 required on both axes, dx 20 and dy 60, the overlaps are 80 and 40. The pair parts
    // along y, 20 each, and dy becomes 100.
    if (overlapY / requiredY <= overlapX / requiredX) {
        // A dy of zero counts as positive, so two regions with the same center still part.
        const double d = dy < 0 ? -overlapY / 2 : overlapY / 2;
        a.y -= d;
        b.y += d;
    } else {
        const double d = dx < 0 ? -overlapX / 2 : overlapX / 2;
        a.x -= d;
        b.x += d;
    }
    return true;
}

void separate(std::vector<Point>& centers, std::span<const Size> sizes) {
    for (int pass = 0; pass < kMaxPushPasses; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < centers.size(); ++i) {
            for (std::size_t j = i + 1; j < centers.size(); ++j) {
                // pushApart stands before the ||; the other way round, the first move in a pass
                // would keep later pairs from being pushed.
                moved = pushApart(centers[i], centers[j], sizes[i], sizes[j]) || moved;
            }
        }
        if (!moved) return;
    }
}

// Shelves in order of anchor y, then x, each region keeping its own slot.
std::vector<Rect> shelvesByAnchor(std::span<const Point> anchors, std::span<const Size> sizes) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so regions with equal anchors keep their input order and the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (anchors[a].y != anchors[b].y) return anchors[a].y < anchors[b].y;
        return anchors[a].x < anchors[b].x;
    });
    std::vector<Size> ordered;
    for (std::size_t index : order) ordered.push_back(sizes[index]);
    const std::vector<Rect> shelves = shelfPack(ordered);
    std::vector<Rect> frames(sizes.size());
    // order[m] is the original index of the m-th region packed, which puts each frame back in its
    // own slot.
    for (std::size_t m = 0; m < order.size(); ++m) frames[order[m]] = shelves[m];
    return frames;
}

}  // namespace

std::vector<Rect> shelfPack(std::span<const Size> sizes) {
    std::vector<Rect> frames;
    if (sizes.empty()) return frames;
    const double targetWidth = shelfWidth(sizes);
    double x = 0, y = 0, rowHeight = 0;
    for (const Size& size : sizes) {
        // The x > 0 test keeps a row from being closed while it is still empty.
        if (x > 0 && targetWidth < x + size.width) {
            y += rowHeight + regionGap;
            x = 0;
            rowHeight = 0;
        }
        frames.push_back(Rect({x, y}, size));
        rowHeight = std::max(rowHeight, size.height);
        x += size.width + regionGap;
    }
    return frames;
}

bool hasOverlap(std::span<const Rect> frames) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (std::size_t j = i + 1; j < frames.size(); ++j) {
            if (frames[i].intersects(frames[j])) return true;
        }
    }
    return false;
}

std::vector<Rect> anchoredFrames(std::span<const Point> anchors, std::span<const Size> sizes) {
    // Callers pass one size per anchor; any surplus on either side is ignored.
    const std::size_t count = std::min(anchors.size(), sizes.size());
    if (sizes.empty()) return {};
    // A single region has no neighbor to be placed against, so its anchor is ignored and it sits
    // at the origin.
    if (count < 2) return {Rect({0, 0}, sizes.front())};
    anchors = anchors.first(count);
    sizes = sizes.first(count);

    const double scale = anchorScale(anchors, sizes);
    std::vector<Point> centers;
    for (Point anchor : anchors) centers.push_back({anchor.x * scale, anchor.y * scale});
    separate(centers, sizes);

    std::vector<Rect> frames;
    for (std::size_t i = 0; i < count; ++i) {
        // Centers become top-left corners on whole coordinates. Rounding comes after the pushing,
        // so the final distances can differ slightly from the exact gap.
        const Point origin{roundHalfAwayFromZero(centers[i].x - sizes[i].width / 2),
                           roundHalfAwayFromZero(centers[i].y - sizes[i].height / 2)};
        frames.push_back(Rect(origin, sizes[i]));
    }
    // Checks the rounded frames, since separate() may have run out of passes. Only real overlap
    // counts here, not a gap that came out too small.
    if (hasOverlap(frames)) return shelvesByAnchor(anchors, sizes);
    return frames;
}

}  // namespace tesselwick::GroupLayout
