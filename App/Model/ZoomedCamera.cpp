/*
 * Checks the camera and the factor, then zooms a copy.
 */
#include "Model/ZoomedCamera.h"

#include <cmath>

namespace tesselwick {

std::optional<Camera> zoomedCamera(const Camera& camera, Size viewSize, double factor) {
    const double zoom = camera.zoom;
    // Written as !(x > 0) because NaN fails every comparison: this refuses it along with zero and
    // negatives.
    if (!(zoom > 0) || !std::isfinite(zoom) || !(factor > 0) || !std::isfinite(factor)) return std::nullopt;
    if (!std::isfinite(camera.origin.x) || !std::isfinite(camera.origin.y)) return std::nullopt;
    Camera result = camera;
    result.zoomBy(factor, Point{viewSize.width / 2, viewSize.height / 2});
    return result;
}

}  // namespace tesselwick
