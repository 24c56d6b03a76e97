#include "Model/ZoomedCamera.h"

#include <cmath>

namespace tesselwick {

std::optional<Camera> zoomedCamera(const Camera& camera, Size viewSize, double factor) {
    const double zoom = camera.zoom;
    if (!(zoom > 0) || !std::isfinite(zoom) || !(factor > 0) || !std::isfinite(factor)) return std::nullopt;
    if (!std::isfinite(camera.origin.x) || !std::isfinite(camera.origin.y)) return std::nullopt;
    const double newZoom = Camera::clamp(zoom * factor);
    const double cx = viewSize.width / 2;
    const double cy = viewSize.height / 2;
    Camera result;
    result.origin = Point{camera.origin.x + cx / zoom - cx / newZoom, camera.origin.y + cy / zoom - cy / newZoom};
    result.zoom = newZoom;
    return result;
}

}  // namespace tesselwick
