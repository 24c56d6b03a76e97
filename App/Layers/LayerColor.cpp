/*
 * Blends colours per component and converts them to QColor, clamping only on conversion.
 */
#include "Layers/LayerColor.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

// Infinity gives 0, not 1; NaN is caught first, as clamp's comparisons would let it through.
static double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

QColor LayerColor::toQColor() const { return QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha)); }

LayerColor LayerColor::lerp(const LayerColor& a, const LayerColor& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
}

}  // namespace tesselwick
