/*
 * Converts between board and view coordinates, and builds cameras by panning, zooming and fitting
 * a rectangle. Every conversion uses the origin and zoom alone, so a view length divided by zoom
 * is a board length. zoomBy and fitting send a computed zoom through clamp before deriving the
 * origin from it, since the two must agree for the anchor or centre to land correctly. JSON
 * reading bypasses clamp.
 */
#include "Canvas/Camera.h"

#include <algorithm>
#include <cmath>

#include "Foundation/JSONObjectReader.h"
#include "Foundation/StoredJSON.h"

namespace tesselwick {

Camera::Camera(Point origin, double zoom) : origin(origin), zoom(clamp(zoom)) {}

double Camera::clamp(double z) {
    // NaN fails both comparisons and comes back unchanged.
    if (z <= zoomRange.lower) return zoomRange.lower;
    if (z > zoomRange.upper) return zoomRange.upper;
    return z;
}

Point Camera::toView(Point p) const { return {(p.x - origin.x) * zoom, (p.y - origin.y) * zoom}; }

Point Camera::toWorld(Point p) const { return {origin.x + p.x / zoom, origin.y + p.y / zoom}; }

Rect Camera::toView(const Rect& r) const {
    return Rect(toView(r.origin), Size{std::fabs(r.size.width) * zoom, std::fabs(r.size.height) * zoom});
}

Rect Camera::toWorld(const Rect& r) const {
    return Rect(toWorld(r.origin), Size{std::fabs(r.size.width) / zoom, std::fabs(r.size.height) / zoom});
}

Rect Camera::visibleWorldRect(Size viewSize) const {
    return Rect(origin, Size{viewSize.width / zoom, viewSize.height / zoom});
}

void Camera::pan(Size viewDelta) {
    // The origin moves against the drag so the content follows it: 20 view points right at zoom 2
    // moves the origin 10 board points left.
    origin.x -= viewDelta.width / zoom;
    origin.y -= viewDelta.height / zoom;
}

void Camera::zoomBy(double factor, Point anchor) {
    double oldZoom = zoom;
    double newZoom = clamp(oldZoom * factor);
    // Uses the clamped zoom, so at a zoom limit the origin stays put. With origin 0 and anchor
    // 100, going from zoom 1 to 2 gives origin 100 - 50 = 50, and board point 100 still maps to
    // (100 - 50) * 2 = 100.
    origin.x += anchor.x / oldZoom - anchor.x / newZoom;
    origin.y += anchor.y / oldZoom - anchor.y / newZoom;
    zoom = newZoom;
}

Camera Camera::fitting(const Rect& rect, Size viewSize, double padding, double maxZoom) {
    return fitting(rect, Rect(Point{0, 0}, viewSize), padding, maxZoom);
}

Camera Camera::fitting(const Rect& rect, const Rect& view, double padding, double maxZoom) {
    Camera camera;
    // The negated tests also catch NaN sizes, which leave no usable ratio; the midpoints are then
    // aligned at zoom 1.
    if (!(rect.width() > 0) || !(rect.height() > 0) || !(view.width() > 0) || !(view.height() > 0)) {
        camera.zoom = 1;
        camera.origin = {rect.midX() - view.midX(), rect.midY() - view.midY()};
        return camera;
    }
    double available = 2 * padding;
    double availableWidth = view.width() - available;
    double availableHeight = view.height() - available;
    // Padding wider than the view would otherwise give a zero or negative scale.
    if (availableWidth <= 1) availableWidth = 1;
    if (availableHeight <= 1) availableHeight = 1;
    // The smaller ratio lets both sides fit: 400 by 100 into 200 by 200 gives 0.5 and 2, so 0.5.
    double scale = std::min(availableWidth / rect.width(), availableHeight / rect.height());
    double z = clamp(std::min(maxZoom, scale));
    camera.zoom = z;
    camera.origin = {rect.midX() - view.midX() / z, rect.midY() - view.midY() / z};
    return camera;
}

JSONValue Camera::json() const { return JSONValue::object({{"origin", pointJSON(origin)}, {"zoom", zoom}}); }

Camera Camera::fromJSON(const JSONValue& value) {
    JSONObjectReader reader(value, "Camera");
    Camera camera;
    camera.origin = reader.point("origin");
    camera.zoom = reader.number("zoom");
    return camera;
}

std::string Camera::encodedJSON() const { return json().encodedOrThrow(); }

}  // namespace tesselwick

std::size_t std::hash<tesselwick::Camera>::operator()(const tesselwick::Camera& camera) const noexcept {
    // Adding +0 turns -0 into +0 and leaves every other value alone.
    std::hash<double> hashDouble;
    std::size_t seed = hashDouble(camera.origin.x + 0.0);
    // Mixing in the running seed makes the hash depend on field order, so swapped x and y normally
    // differ.
    for (double v : {camera.origin.y + 0.0, camera.zoom + 0.0})
        seed ^= hashDouble(v) + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
