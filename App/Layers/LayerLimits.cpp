/*
 * Rounds a size in points up to whole pixels before clamping, so 10.2 points at scale 2 take 21
 * pixels.
 */
#include "Layers/LayerLimits.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"

namespace tesselwick {

QSize pixelSize(double width, double height, double scale) {
    double w = std::ceil(width * scale), h = std::ceil(height * scale);
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return {};
    return {std::min(clampToInt(w), kMaxImageSide), std::min(clampToInt(h), kMaxImageSide)};
}

}  // namespace tesselwick
