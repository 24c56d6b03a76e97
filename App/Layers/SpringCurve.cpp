/*
 * Evaluates a damped spring in closed form, so times can be asked for in any order without
 * stepping.
 */
#include "Layers/SpringCurve.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

double SpringCurve::value(double elapsed) const {
    if (!(elapsed > 0)) return 0;
    const double omega = 2 * M_PI / std::max(response, 1e-6);
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    const double decay = std::exp(-zeta * omega * elapsed);
    // Critical damping needs its own form, as damped would be 0 and divide below.
    if (zeta >= 1) return 1 - decay * (1 + omega * elapsed);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(damped * elapsed) + zeta * omega / damped * std::sin(damped * elapsed));
}

double SpringCurve::duration() const {
    const double omega = 2 * M_PI / std::max(response, 1e-6);
    // The floor keeps the duration finite, as an undamped spring never settles. The defaults give
    // 6.91 / (0.85 × 12.57), about 0.55 + 0.10 = 0.65 s.
    const double zeta = std::clamp(dampingFraction, 0.01, 1.0);
    return std::log(1000.0) / (zeta * omega);
}

}  // namespace tesselwick
