#pragma once

#include <optional>

#include "Canvas/Camera.h"
#include "Foundation/Size.h"

namespace tesselwick {

// One menu zoom step about the view's centre: the board point there stays
// put, the zoom is clamped to the camera's range. Nothing when the camera or
// factor could not give a finite camera (a zoom of 0, a non-finite value).
std::optional<Camera> zoomedCamera(const Camera& camera, Size viewSize, double factor);

}  // namespace tesselwick
