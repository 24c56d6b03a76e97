/*
 * Holds a path, two colours and a line width, and paints them with QPainter. The setters,
 * ownValue(), setOwnValue() and the lookups in paintContent() name these by the same four key
 * strings, which must stay in step. Painting looks in the extras first, with the stored field as
 * the default.
 */
#include "Layers/ShapeLayer.h"

#include <QPainter>
#include <cmath>

#include "Layers/PaintTarget.h"

namespace tesselwick {

void ShapeLayer::setPath(const LayerPath& path) {
    update("path", path_, path);
    noteChanged(true);
}

void ShapeLayer::setFillColor(const LayerColor& c) {
    update("fillColor", fillColor_, c);
    noteChanged();
}

void ShapeLayer::setStrokeColor(const LayerColor& c) {
    update("strokeColor", strokeColor_, c);
    noteChanged();
}

void ShapeLayer::setLineWidth(double w) {
    update("lineWidth", lineWidth_, w);
    noteChanged();
}

std::optional<LayerValue> ShapeLayer::ownValue(std::string_view key) const {
    if (key == "path") return path_;
    if (key == "fillColor") return fillColor_;
    if (key == "strokeColor") return strokeColor_;
    if (key == "lineWidth") return lineWidth_;
    return std::nullopt;
}

// Writes the field directly, without update() or noteChanged(). An unknown key or a value of the
// wrong kind, such as a bool for lineWidth, changes nothing and returns false.
bool ShapeLayer::setOwnValue(std::string_view key, const LayerValue& value) {
    if (key == "path" && std::holds_alternative<LayerPath>(value)) path_ = std::get<LayerPath>(value);
    else if (key == "fillColor" && std::holds_alternative<LayerColor>(value)) fillColor_ = std::get<LayerColor>(value);
    else if (key == "strokeColor" && std::holds_alternative<LayerColor>(value))
        strokeColor_ = std::get<LayerColor>(value);
    else if (key == "lineWidth" && std::holds_alternative<double>(value)) lineWidth_ = std::get<double>(value);
    else return false;
    return true;
}

// The stroke is centred on the path, so it reaches half the line width outside: a 10×10 box at the
// origin with width 4 gives -2, -2, 14, 14. Round caps and joins go no further, where mitred joins
// would.
std::optional<Rect> ShapeLayer::contentReach() const {
    Rect r = path_.boundingRect();
    double half = strokeColor_.isClear() ? 0 : lineWidth_ / 2;
    // Written as !(half >= 0) so that a NaN width also ends with no known reach.
    if (!r.isFinite() || !(half >= 0) || !std::isfinite(half)) return std::nullopt;
    return r.standardized().insetBy(-half, -half);
}

void ShapeLayer::paintContent(PaintTarget& target, const LayerState&, const LayerExtras& extras) const {
    LayerPath path = extraValue(extras, "path", path_);
    if (path.isEmpty() || !path.isFinite()) return;
    LayerColor fill = extraValue(extras, "fillColor", fillColor_);
    LayerColor stroke = extraValue(extras, "strokeColor", strokeColor_);
    double width = extraValue(extras, "lineWidth", lineWidth_);
    QPainterPath shape = path.toQPainterPath();
    // Taken only past the return for empty paths, since the painter is handed out with everything
    // asked before it already drawn.
    QPainter& painter = target.painter();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!fill.isClear()) painter.fillPath(shape, fill.toQColor());
    // A pen of width 0 is cosmetic in Qt and would still draw a one-pixel line.
    if (!stroke.isClear() && width > 0 && std::isfinite(width)) {
        QPen pen(stroke.toQColor(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(shape, pen);
    }
}

}  // namespace tesselwick
