#pragma once

#include <QSize>

namespace tesselwick {

// The largest side of any image the engine allocates (backing, text, shadow).
constexpr int kMaxImageSide = 8192;

// A size in points at a scale as whole pixels: empty when anything is not finite
// or not positive, each side clamped to kMaxImageSide.
QSize pixelSize(double width, double height, double scale);

}  // namespace tesselwick
