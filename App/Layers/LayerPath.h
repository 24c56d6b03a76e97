#pragma once

#include <QPainterPath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Foundation/Point.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// A path of lines and cubic curves in layer points. Filled with the non-zero
// winding rule; `contains` uses the same rule, so the lasso and the drawing agree.
class LayerPath {
public:
    enum class Verb : std::uint8_t { move, line, cubic, close };

    void moveTo(Point p);
    void lineTo(Point p);
    void cubicTo(Point c1, Point c2, Point end);
    void closeSubpath();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);

    static LayerPath rect(const Rect& r);
    static LayerPath roundedRect(const Rect& r, double radius);
    static LayerPath ellipse(const Rect& r);
    // The closed triangle a, b, c.
    static LayerPath triangle(Point a, Point b, Point c);

    bool isEmpty() const { return verbs_.empty(); }
    const std::vector<Verb>& verbs() const { return verbs_; }
    const std::vector<Point>& points() const { return points_; }
    Rect boundingRect() const;
    // The rectangle this path outlines, when it is one drawn with straight edges along the axes.
    std::optional<Rect> asRect() const;
    bool isFinite() const;
    bool contains(Point p) const;
    QPainterPath toQPainterPath() const;
    std::uint64_t hash() const;

    // Point by point when both have the same verbs; otherwise the nearer end.
    static LayerPath interpolate(const LayerPath& a, const LayerPath& b, double t);

    friend bool operator==(const LayerPath&, const LayerPath&) = default;

private:
    std::vector<Verb> verbs_;
    std::vector<Point> points_;
};

}  // namespace tesselwick
