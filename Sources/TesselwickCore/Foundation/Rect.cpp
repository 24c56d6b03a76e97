/*
 * Answers questions about rectangles and builds new ones from the edge accessors, so a rectangle
 * with a negative size behaves like its standardized form.
 */
#include "Foundation/Rect.h"

#include <algorithm>

namespace tesselwick {

Rect Rect::standardized() const { return Rect(minX(), minY(), width(), height()); }

bool Rect::intersects(const Rect& other) const {
    // The shared stretch runs from the larger minimum to the smaller maximum. The strict < demands
    // a length above zero, so 0 to 10 and 10 to 20 do not intersect.
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
           std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
}

bool Rect::contains(Point p) const {
    return minX() <= p.x && p.x < maxX() && minY() <= p.y && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    return minX() <= other.minX() && other.maxX() <= maxX() && minY() <= other.minY() &&
           other.maxY() <= maxY();
}

Rect Rect::united(const Rect& other) const {
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const {
    // Standardized first, so that a positive dx moves both side edges inward even when the stored
    // width is negative.
    Rect r = standardized();
    return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

Rect Rect::offsetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

std::optional<Rect> Rect::unionOf(std::span<const Rect> rects) {
    if (rects.empty()) return std::nullopt;
    // Standardized so that a lone rectangle also comes back with a non-negative size, as united()
    // gives.
    Rect result = rects.front().standardized();
    for (const Rect& r : rects.subspan(1)) result = result.united(r);
    return result;
}

}  // namespace tesselwick
