#pragma once

#include <algorithm>
#include <optional>
#include <span>

#include "Foundation/Point.h"
#include "Foundation/Size.h"

namespace tesselwick {

// An origin and a size. A negative width or height is allowed and read in its
// standardized form: minX is always the smaller edge and width() a magnitude.
struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    // Inline: every walk over frames (spatial index, reading order) reads them.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    double width() const { return maxX() - minX(); }
    double height() const { return maxY() - minY(); }
    Point center() const { return {midX(), midY()}; }

    bool isFinite() const { return origin.isFinite() && size.isFinite(); }
    bool isEmpty() const { return !(width() > 0) || !(height() > 0); }

    // The standardized form: non-negative width and height.
    Rect standardized() const;
    // Overlap with positive area; rectangles that only touch do not intersect.
    bool intersects(const Rect& other) const;
    // Left and top edges belong to the rectangle, right and bottom edges do not.
    bool contains(Point p) const;
    // Whether `other` lies inside, edges touching allowed.
    bool contains(const Rect& other) const;
    Rect united(const Rect& other) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;

    // The smallest rectangle holding every rectangle; absent for none.
    static std::optional<Rect> unionOf(std::span<const Rect> rects);

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tesselwick
