/*
 * Paints an axial or radial gradient across the layer's bounds. The setters store a property and
 * then call noteChanged(), while ownValue() and setOwnValue() reach four of the fields by string
 * key. paintContent() looks up the same keys in the extras it is handed, passing the layer's own
 * fields along, and builds the Qt gradient from the result, so the key strings must agree in all
 * of these places.
 */
#include "Canvas/Layers/GradientLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tesselwick {

void GradientLayer::setType(Type t) {
    type_ = t;
    noteChanged();
}

void GradientLayer::setColors(const std::vector<LayerColor>& colors) {
    update("colors", colors_, colors);
    noteChanged();
}

void GradientLayer::setLocations(const std::vector<double>& locations) {
    update("locations", locations_, locations);
    noteChanged();
}

void GradientLayer::setStartPoint(Point p) {
    update("startPoint", startPoint_, p);
    noteChanged();
}

void GradientLayer::setEndPoint(Point p) {
    update("endPoint", endPoint_, p);
    noteChanged();
}

std::optional<LayerValue> GradientLayer::ownValue(std::string_view key) const {
    if (key == "colors") return colors_;
    if (key == "locations") return locations_;
    if (key == "startPoint") return startPoint_;
    if (key == "endPoint") return endPoint_;
    return std::nullopt;
}

bool GradientLayer::setOwnValue(std::string_view key, const LayerValue& value) {
    if (key == "colors" && std::holds_alternative<std::vector<LayerColor>>(value))
        colors_ = std::get<std::vector<LayerColor>>(value);
    else if (key == "locations" && std::holds_alternative<std::vector<double>>(value))
        locations_ = std::get<std::vector<double>>(value);
    else if (key == "startPoint" && std::holds_alternative<Point>(value)) startPoint_ = std::get<Point>(value);
    else if (key == "endPoint" && std::holds_alternative<Point>(value)) endPoint_ = std::get<Point>(value);
    else return false;
    return true;
}

void GradientLayer::paintContent(QPainter& painter, const LayerState& s, const LayerExtras& extras) const {
    auto colors = extraValue(extras, "colors", colors_);
    if (colors.empty()) return;
    auto locations = extraValue(extras, "locations", locations_);
    Point start = extraValue(extras, "startPoint", startPoint_);
    Point end = extraValue(extras, "endPoint", endPoint_);
    const Rect& b = s.bounds;
    if (!start.isFinite() || !end.isFinite() || b.isEmpty()) return;

    QGradientStops stops;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Locations count only when there is one per colour; otherwise the stops are spread
        // evenly, so three colours land at 0, 0.5 and 1. A single colour gets 0, which avoids
        // dividing by zero.
        double at = locations.size() == colors.size() ? locations[i]
                    : colors.size() == 1            ? 0.0
                                                    : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        stops.append({std::clamp(std::isfinite(at) ? at : 0.0, 0.0, 1.0), colors[i].toQColor()});
    }
    // Qt wants stops in ascending order; the stable sort keeps colours at equal locations in the
    // order given.
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& c) { return a.first < c.first; });

    QRectF area(b.minX(), b.minY(), b.width(), b.height());
    painter.save();
    if (type_ == Type::axial) {
        // Start and end are fractions of the bounds: 0.5 across a width of 200 from minX 10 is x =
        // 110.
        QLinearGradient gradient(b.minX() + start.x * b.width(), b.minY() + start.y * b.height(),
                                 b.minX() + end.x * b.width(), b.minY() + end.y * b.height());
        gradient.setStops(stops);
        painter.fillRect(area, gradient);
    } else {
        // The start point is the centre, and its distance to the end point along each axis is that
        // axis's radius: 0.5 to 1 over a width of 200 gives rx = 100.
        double rx = std::fabs(end.x - start.x) * b.width(), ry = std::fabs(end.y - start.y) * b.height();
        if (rx > 0 && ry > 0) {
            // A unit circle stretched to the ellipse's radii.
            QRadialGradient gradient(QPointF(0, 0), 1);
            gradient.setStops(stops);
            QBrush brush(gradient);
            // Qt applies the left factor first: the circle is scaled about the origin, then moved
            // to the centre.
            brush.setTransform(QTransform::fromScale(rx, ry) *
                               QTransform::fromTranslate(b.minX() + start.x * b.width(), b.minY() + start.y * b.height()));
            painter.fillRect(area, brush);
        } else {
            painter.fillRect(area, colors.back().toQColor());
        }
    }
    painter.restore();
}

}  // namespace tesselwick
