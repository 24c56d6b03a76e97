/*
 * Paints a gradient over the layer's bounds, straight through a Qt gradient brush or from an image
 * held in the shared render cache. The setters store model values and note the change, while
 * ownValue and setOwnValue reach the same colours, locations and points by key, which is how
 * Layer's generic value and animation code gets at them. When painting, values in the extras take
 * the place of the stored ones. paintContent gathers these into a Fill, asks cachedImage first and
 * falls back to paintFill, which also draws the cached image itself.
 */
#include "Layers/GradientLayer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"
#include "Layers/PaintTarget.h"
#include "Layers/RenderCache.h"

namespace tesselwick {

// The type has no key in ownValue, so it is assigned outright and cannot be animated.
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

// Layer::presentation asks here for keys that LayerState does not know, and nullopt makes it skip
// the animation.
std::optional<LayerValue> GradientLayer::ownValue(std::string_view key) const {
    if (key == "colors") return colors_;
    if (key == "locations") return locations_;
    if (key == "startPoint") return startPoint_;
    if (key == "endPoint") return endPoint_;
    return std::nullopt;
}

// A known key with a value of another type is refused like an unknown key, leaving the field as it
// was. No change is noted here: Layer::setValue does that after the call.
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

namespace {

// The largest side, in device pixels, of a gradient kept as an image.
constexpr int kMaxImageSide = 1024;

}  // namespace

void GradientLayer::paintContent(PaintTarget& target, const LayerState& s, const LayerExtras& extras) const {
    auto colors = extraValue(extras, "colors", colors_);
    // paintFill takes colors.back() when a radius is zero, so it must not be reached with an empty
    // list.
    if (colors.empty()) return;
    auto locations = extraValue(extras, "locations", locations_);
    Point start = extraValue(extras, "startPoint", startPoint_);
    Point end = extraValue(extras, "endPoint", endPoint_);
    const Rect& b = s.bounds;
    if (!start.isFinite() || !end.isFinite() || b.isEmpty()) return;
    // Fill refers to the two local lists, so it must not outlive this call.
    Fill fill{colors, locations, start, end};
    // A gradient fill goes through every pixel's colour (and Qt's fill threads)
    // each frame; moved and scaled only, it is drawn from an image of the same
    // look and pixel size instead.
    if (const QImage* image = cachedImage(target.state(), b, fill)) {
        const QTransform& t = target.state().transform();
        // Rounded just as cachedImage rounds the edges, so the image lands on whole pixels: minX
        // 10.3 at scale 2 with no offset gives 20.6, drawn at 21.
        QPointF at(std::round(b.minX() * t.m11() + t.dx()), std::round(b.minY() * t.m22() + t.dy()));
        target.blend(at.toPoint(), *image);
        return;
    }
    QPainter& painter = target.painter();
    painter.save();
    paintFill(painter, b, fill);
    painter.restore();
}

const QImage* GradientLayer::cachedImage(const QPainter& painter, const Rect& b, const Fill& fill) const {
    const QTransform& t = painter.transform();
    // Only moves and positive scales can reuse an image as it is; anything rotated, sheared or
    // mirrored paints directly.
    if (t.type() > QTransform::TxScale || !(t.m11() > 0 && t.m22() > 0)) return nullptr;
    double x0 = b.minX() * t.m11() + t.dx(), y0 = b.minY() * t.m22() + t.dy();
    double x1 = b.maxX() * t.m11() + t.dx(), y1 = b.maxY() * t.m22() + t.dy();
    // The pixels a fill of the bounds covers.
    double width = std::round(x1) - std::round(x0), height = std::round(y1) - std::round(y0);
    if (!(width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide)) return nullptr;  // NaN too
    // The key must take in whatever changes the pixels, so a new input to paintFill belongs here
    // too. The offset is left out on purpose: a moved gradient finds its image again as long as
    // its rounded size stays the same.
    std::uint64_t id = mixKey(mixKey(mixKey(0x6772616469656e74ULL, static_cast<double>(type_)), width), height);
    id = mixKey(mixKey(mixKey(mixKey(id, t.m11()), t.m22()), b.width()), b.height());
    id = mixKey(mixKey(mixKey(mixKey(id, fill.start.x), fill.start.y), fill.end.x), fill.end.y);
    for (const LayerColor& c : fill.colors) id = mixKey(mixKey(mixKey(mixKey(id, c.red), c.green), c.blue), c.alpha);
    id = mixKey(id, static_cast<double>(fill.colors.size()));
    for (double at : fill.locations) id = mixKey(id, at);
    id = mixKey(id, static_cast<double>(fill.locations.size()));
    RenderCache& cache = RenderCache::shared();
    if (const QImage* found = cache.cachedImage(id)) return found;
    // A key not asked for before paints directly, which spares building an image for a look shown
    // once, as when colours animate.
    if (!cache.askedBefore(id)) return nullptr;
    QImage image(clampToInt(width), clampToInt(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter's scope ends before the image is moved into the cache, since a painter must
        // not be active on it by then.
        QPainter p(&image);
        p.scale(t.m11(), t.m22());
        paintFill(p, Rect(0, 0, b.width(), b.height()), fill);
    }
    cache.insert(id, std::move(image));
    // The cache owns the image. Should the lookup give null, the caller still paints directly.
    return cache.cachedImage(id);
}

void GradientLayer::paintFill(QPainter& painter, const Rect& b, const Fill& fill) const {
    const auto& colors = fill.colors;
    const auto& locations = fill.locations;
    Point start = fill.start, end = fill.end;
    QGradientStops stops;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Locations count only when there is one for each colour. Otherwise three colours sit at
        // 0, 0.5 and 1, and a single one at 0, which avoids dividing by zero.
        double at = locations.size() == colors.size() ? locations[i]
                    : colors.size() == 1            ? 0.0
                                                    : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        // Qt accepts stops from 0 to 1 only.
        stops.append({std::clamp(std::isfinite(at) ? at : 0.0, 0.0, 1.0), colors[i].toQColor()});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& c) { return a.first < c.first; });

    QRectF area(b.minX(), b.minY(), b.width(), b.height());
    if (type_ == Type::axial) {
        QLinearGradient gradient(b.minX() + start.x * b.width(), b.minY() + start.y * b.height(),
                                 b.minX() + end.x * b.width(), b.minY() + end.y * b.height());
        gradient.setStops(stops);
        painter.fillRect(area, gradient);
    } else {
        // With start (0.5, 0.5) and end (1, 1), bounds of 200 × 100 give radii of 100 and 50.
        double rx = std::fabs(end.x - start.x) * b.width(), ry = std::fabs(end.y - start.y) * b.height();
        if (rx > 0 && ry > 0) {
            // A unit circle stretched to the ellipse's radii.
            QRadialGradient gradient(QPointF(0, 0), 1);
            gradient.setStops(stops);
            QBrush brush(gradient);
            brush.setTransform(QTransform::fromScale(rx, ry) *
                               QTransform::fromTranslate(b.minX() + start.x * b.width(), b.minY() + start.y * b.height()));
            painter.fillRect(area, brush);
        } else {
            // An ellipse with a zero radius cannot be drawn by scaling the unit circle. The
            // default points lead here, as both have x = 0.5 and so rx is 0.
            painter.fillRect(area, colors.back().toQColor());
        }
    }
}

}  // namespace tesselwick
