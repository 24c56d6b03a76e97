/*
 * Validates a fractional crop and turns it into whole pixels, rounding sizes and positions down
 * and then keeping the rectangle within the far edges.
 */
#include "VarnelCore/Model/NormalizedCrop.h"

#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

// Leaves room for floating-point error, so a sum such as 1.0000005 still counts as inside.
constexpr double kEdgeTolerance = 1.000001;

// Floors to a multiple of step: 101.7 with step 2 becomes 101, then 2 * 50 = 100.
std::int64_t roundedDown(double value, std::int64_t step) {
    std::int64_t whole = tesselwick::clampToInt64(std::floor(value));
    return step * (whole / step);
}

}  // namespace

bool NormalizedCrop::isValid() const {
    bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    return finite && x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= kEdgeTolerance &&
           y + height <= kEdgeTolerance;
}

PixelRect NormalizedCrop::pixels(std::int64_t imageWidth, std::int64_t imageHeight, bool even) const {
    if (!isValid()) throw VarnelError(texts::kCropOutside);
    std::int64_t step = even ? 2 : 1;
    std::int64_t w = roundedDown(width * static_cast<double>(imageWidth), step);
    std::int64_t h = roundedDown(height * static_cast<double>(imageHeight), step);
    // Anything under one step has been rounded to 0 and would leave no picture.
    if (w < step || h < step) throw VarnelError(texts::kCropTooSmall);
    // The fraction is truncated; x and y are not negative here, so that is floor.
    std::int64_t px = roundedDown(x * static_cast<double>(imageWidth), step);
    std::int64_t py = roundedDown(y * static_cast<double>(imageHeight), step);
    // The edge tolerance can let a position land slightly too far; this pulls it back.
    return PixelRect{std::min(px, imageWidth - w), std::min(py, imageHeight - h), w, h};
}

}  // namespace varnel
