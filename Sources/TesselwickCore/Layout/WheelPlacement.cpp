#include "Layout/WheelPlacement.h"

#include <algorithm>
#include <array>

namespace tesselwick::WheelPlacement {

namespace {

// A panel larger than the bounds lands on their top-left edge.
Rect clamped(const Rect& panel, const Rect& bounds) {
    const double w = panel.size.width;
    const double h = panel.size.height;
    double x = std::min(std::max(bounds.minX(), panel.origin.x), std::max(bounds.minX(), bounds.maxX() - w));
    double y = std::min(std::max(bounds.minY(), panel.origin.y), std::max(bounds.minY(), bounds.maxY() - h));
    return Rect(x, y, w, h);
}

// Up to 2 points of overlap along an edge are allowed. A panel too small to
// shrink by 2 on each side is empty once shrunk and clears everything.
bool clearsAnchor(const Rect& panel, const Rect& anchor) {
    if (panel.width() < 4 || panel.height() < 4) return true;
    return !panel.insetBy(2, 2).intersects(anchor);
}

}  // namespace

Rect frame(Size size, const Rect& beside, Point pointer, const Rect& within, double gap) {
    const double w = size.width;
    const double h = size.height;
    const std::array<Rect, 4> candidates{
        Rect(beside.maxX() + gap, beside.midY() - h * 0.5, w, h),
        Rect(beside.minX() - gap - w, beside.midY() - h * 0.5, w, h),
        Rect(beside.midX() - w * 0.5, beside.maxY() + gap, w, h),
        Rect(beside.midX() - w * 0.5, beside.minY() - gap - h, w, h),
    };
    for (const auto& candidate : candidates) {
        if (within.contains(candidate)) return candidate;
    }
    for (const auto& candidate : candidates) {
        Rect moved = clamped(candidate, within);
        if (clearsAnchor(moved, beside)) return moved;
    }
    return clamped(Rect(pointer.x - w * 0.5, pointer.y - h * 0.5, w, h), within);
}

}  // namespace tesselwick::WheelPlacement
