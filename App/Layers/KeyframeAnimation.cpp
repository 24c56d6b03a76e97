/*
 * Finds the two keyframes around a fraction of the animation's run, paces the way between them by
 * that segment's timing function and interpolates their values.
 */
#include "Layers/KeyframeAnimation.h"

#include <cmath>

namespace tesselwick {

LayerValue KeyframeAnimation::valueAtFraction(double fraction, const LayerValue& modelValue) const {
    size_t n = values.size();
    if (n == 0) return modelValue;
    if (n == 1) return values[0];
    auto keyTime = [&](size_t i) {
        // Key times are used only when there is one per value. Otherwise, with five values, the
        // second falls at 0.25.
        if (keyTimes.size() == n && std::isfinite(keyTimes[i])) return keyTimes[i];
        return static_cast<double>(i) / static_cast<double>(n - 1);
    };
    // The end values hold outside the first and the last key time.
    if (!(fraction > keyTime(0))) return values.front();
    if (fraction >= keyTime(n - 1)) return values.back();
    size_t segment = 0;
    while (segment + 2 < n && fraction >= keyTime(segment + 1)) ++segment;
    double start = keyTime(segment), end = keyTime(segment + 1);
    // Two equal key times leave no length to divide by, so the segment counts as done.
    double local = end > start ? (fraction - start) / (end - start) : 1;
    if (segment < timingFunctions.size() && timingFunctions[segment])
        local = timingFunctions[segment]->evaluate(local);
    return interpolateValues(values[segment], values[segment + 1], local);
}

}  // namespace tesselwick
