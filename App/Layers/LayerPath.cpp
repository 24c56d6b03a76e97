/*
 * Builds outlines from lines and Bézier curves, then measures, hit-tests, hashes, blends and
 * converts them for Qt. The builders append to two parallel lists, one of verbs and one of points,
 * where a move or line owns one point, a cubic three and a close none. The readers walk the verbs
 * and step an index through the points by those amounts, so both lists must always grow together.
 * The shape builders append a new subpath and leave what is already there.
 */
#include "Layers/LayerPath.h"

#include <algorithm>
#include <cmath>

#include "Foundation/FNV1a.h"

namespace tesselwick {

namespace {

// Bézier constant for a quarter circle.
constexpr double kKappa = 0.5522847498307936;

// Winding contribution of the segment a→b for a ray going right from p.
int windingOf(Point a, Point b, Point p) {
    // Each edge takes in its lower y and leaves out its higher one, so a vertex level with p
    // counts once and a horizontal edge adds nothing. The cross product's sign tells whether the
    // crossing lies right of p: from (4,0) to (4,10) with p (1,5) it is 30, giving 1.
    if (a.y <= p.y) {
        if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) return 1;
    } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
        return -1;
    }
    return 0;
}

Point cubicPoint(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

}  // namespace

void LayerPath::moveTo(Point p) {
    verbs_.push_back(Verb::move);
    points_.push_back(p);
}

void LayerPath::lineTo(Point p) {
    // A path must begin with a move, so the first line of an empty one only sets the start point.
    if (verbs_.empty()) return moveTo(p);
    verbs_.push_back(Verb::line);
    points_.push_back(p);
}

void LayerPath::cubicTo(Point c1, Point c2, Point end) {
    // With no current point the curve starts at its own first control point, which is then stored
    // twice.
    if (verbs_.empty()) moveTo(c1);
    verbs_.push_back(Verb::cubic);
    points_.insert(points_.end(), {c1, c2, end});
}

void LayerPath::closeSubpath() {
    // Does nothing on an empty path or right after another close.
    if (!verbs_.empty() && verbs_.back() != Verb::close) verbs_.push_back(Verb::close);
}

void LayerPath::addRect(const Rect& r) {
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    closeSubpath();
}

void LayerPath::addRoundedRect(const Rect& r, double radius) {
    // At most half the shorter side: radius 15 on a 40 by 20 rectangle becomes 10, and the
    // straight parts of the short sides shrink to nothing.
    double k = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    // Without a radius the plain form is stored, which asRect can recognise; zero-length curves
    // would hide it.
    if (!(k > 0)) return addRect(r);
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY(), c = k * kKappa;
    moveTo({x0 + k, y0});
    lineTo({x1 - k, y0});
    cubicTo({x1 - k + c, y0}, {x1, y0 + k - c}, {x1, y0 + k});
    lineTo({x1, y1 - k});
    cubicTo({x1, y1 - k + c}, {x1 - k + c, y1}, {x1 - k, y1});
    lineTo({x0 + k, y1});
    cubicTo({x0 + k - c, y1}, {x0, y1 - k + c}, {x0, y1 - k});
    lineTo({x0, y0 + k});
    cubicTo({x0, y0 + k - c}, {x0 + k - c, y0}, {x0 + k, y0});
    closeSubpath();
}

void LayerPath::addEllipse(const Rect& r) {
    // Runs from the rightmost point towards larger y, the same way round as addRect, so
    // overlapping shapes add their windings instead of cutting holes.
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    double kx = rx * kKappa, ky = ry * kKappa;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    closeSubpath();
}

LayerPath LayerPath::rect(const Rect& r) {
    LayerPath p;
    p.addRect(r);
    return p;
}

LayerPath LayerPath::roundedRect(const Rect& r, double radius) {
    LayerPath p;
    p.addRoundedRect(r, radius);
    return p;
}

LayerPath LayerPath::ellipse(const Rect& r) {
    LayerPath p;
    p.addEllipse(r);
    return p;
}

LayerPath LayerPath::triangle(Point a, Point b, Point c) {
    LayerPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
    return p;
}

// Control points count too, so the box holds the curve but can exceed it: heights 0, 10, 10, 0
// give 10 where the curve peaks at 7.5.
Rect LayerPath::boundingRect() const {
    if (points_.empty()) return {};
    double x0 = points_[0].x, x1 = x0, y0 = points_[0].y, y1 = y0;
    for (Point p : points_) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<Rect> LayerPath::asRect() const {
    static const std::vector<Verb> shape{Verb::move, Verb::line, Verb::line, Verb::line, Verb::close};
    if (verbs_ != shape) return std::nullopt;
    for (size_t i = 0; i < 4; ++i) {
        // The modulo pairs the last corner with the first, so the closing edge is tested as well.
        Point a = points_[i], b = points_[(i + 1) % 4];
        if (a.x != b.x && a.y != b.y) return std::nullopt;
    }
    Rect r = boundingRect();
    if (r.isEmpty()) return std::nullopt;
    return r;
}

bool LayerPath::isFinite() const {
    return std::all_of(points_.begin(), points_.end(), [](Point p) { return p.isFinite(); });
}

bool LayerPath::contains(Point p) const {
    int winding = 0;
    size_t i = 0;
    Point start{}, current{};
    auto edge = [&](Point to) {
        winding += windingOf(current, to, p);
        current = to;
    };
    for (Verb verb : verbs_) {
        switch (verb) {
        case Verb::move:
            edge(start);  // an open subpath closes implicitly for filling
            start = current = points_[i++];
            break;
        case Verb::line:
            edge(points_[i++]);
            break;
        case Verb::cubic: {
            // Kept aside because edge() moves `current` with each of the 16 chords that stand in
            // for the curve.
            Point p0 = current;
            for (int s = 1; s <= 16; ++s) edge(cubicPoint(p0, points_[i], points_[i + 1], points_[i + 2], s / 16.0));
            i += 3;
            break;
        }
        case Verb::close:
            edge(start);
            break;
        }
    }
    // Closes the last subpath; after an explicit close this edge has no length and adds nothing.
    edge(start);
    return winding != 0;
}

QPainterPath LayerPath::toQPainterPath() const {
    QPainterPath path;
    // QPainterPath starts out with the odd-even rule.
    path.setFillRule(Qt::WindingFill);
    size_t i = 0;
    for (Verb verb : verbs_) {
        switch (verb) {
        case Verb::move:
            path.moveTo(points_[i].x, points_[i].y);
            ++i;
            break;
        case Verb::line:
            path.lineTo(points_[i].x, points_[i].y);
            ++i;
            break;
        case Verb::cubic:
            path.cubicTo(points_[i].x, points_[i].y, points_[i + 1].x, points_[i + 1].y, points_[i + 2].x,
                         points_[i + 2].y);
            i += 3;
            break;
        case Verb::close:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

std::uint64_t LayerPath::hash() const {
    FNV1a h;
    // Verbs are one byte each, so their count is also their size in bytes.
    h.add({reinterpret_cast<const char*>(verbs_.data()), verbs_.size()});
    h.add({reinterpret_cast<const char*>(points_.data()), points_.size() * sizeof(Point)});
    return h.value();
}

LayerPath LayerPath::interpolate(const LayerPath& a, const LayerPath& b, double t) {
    // Equal verbs also guarantee equally many points, which the loop relies on. Otherwise the
    // result jumps from a to b at t = 0.5.
    if (a.verbs_ != b.verbs_) return t < 0.5 ? a : b;
    LayerPath r = a;
    for (size_t i = 0; i < r.points_.size(); ++i) {
        r.points_[i].x += (b.points_[i].x - a.points_[i].x) * t;
        r.points_[i].y += (b.points_[i].y - a.points_[i].y) * t;
    }
    return r;
}

}  // namespace tesselwick
