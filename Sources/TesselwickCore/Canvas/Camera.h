#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "Foundation/JSONValue.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// Maps board points to view points: `origin` is the board point at the view's
// top-left corner, `zoom` the view points per board point.
struct Camera {
    Point origin;
    double zoom = 1;

    struct ZoomRange {
        double lower;
        double upper;
    };
    static constexpr ZoomRange zoomRange{0.02, 8};

    Camera() = default;
    // Clamps the zoom; assigning `zoom` directly does not.
    Camera(Point origin, double zoom);

    static double clamp(double zoom);

    Point toView(Point p) const;
    Point toWorld(Point p) const;
    Rect toView(const Rect& r) const;
    Rect toWorld(const Rect& r) const;
    Rect visibleWorldRect(Size viewSize) const;

    void pan(Size viewDelta);
    // Keeps the board point under `anchor` (a view point) where it is.
    void zoomBy(double factor, Point anchor);

    // The camera that shows `rect` centred in a view of the given size or frame.
    static Camera fitting(const Rect& rect, Size viewSize, double padding, double maxZoom);
    static Camera fitting(const Rect& rect, const Rect& view, double padding, double maxZoom);

    // The stored zoom is read back unchanged, without clamping.
    JSONValue json() const;
    static Camera fromJSON(const JSONValue& value);
    // Throws JSONEncodeError for a non-finite number.
    std::string encodedJSON() const;

    friend bool operator==(const Camera&, const Camera&) = default;
};

}  // namespace tesselwick

template <>
struct std::hash<tesselwick::Camera> {
    // Hashes 0 and -0 alike, as equality treats them.
    std::size_t operator()(const tesselwick::Camera& camera) const noexcept;
};
