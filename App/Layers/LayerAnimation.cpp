/*
 * Turns a layer's local time into the animation's own time, then into an eased fraction from which
 * the subclass computes the value shown; before the start and after the end, the fill mode decides
 * whether there is one.
 */
#include "Layers/LayerAnimation.h"

#include <cmath>

namespace tesselwick {

double LayerAnimation::activeDuration() const {
    return std::isfinite(duration) && duration > 0 ? duration : 0.25;
}

double LayerAnimation::animationTime(double layerTime) const {
    double s = std::isfinite(speed) ? speed : 1;
    return (layerTime - beginTime) * s;
}

bool LayerAnimation::hasEnded(double layerTime) const {
    if (!(speed > 0)) return false;  // a stopped or reversed animation never completes forward
    return animationTime(layerTime) >= activeDuration();
}

std::optional<LayerValue> LayerAnimation::valueAt(double layerTime, const LayerValue& modelValue) const {
    double local = animationTime(layerTime);
    double d = activeDuration();
    // A NaN would fail both comparisons below and reach the division.
    if (!std::isfinite(local)) return std::nullopt;
    bool fillsBackwards = fillMode == FillMode::backwards || fillMode == FillMode::both;
    bool fillsForwards = fillMode == FillMode::forwards || fillMode == FillMode::both;
    double fraction;
    if (local < 0) {
        if (!fillsBackwards) return std::nullopt;
        fraction = 0;
    } else if (local >= d) {
        if (!fillsForwards) return std::nullopt;
        fraction = 1;
    } else {
        // activeDuration() is above zero, so the division holds: a duration of 0 counts as 0.25,
        // and local 0.1 gives 0.4.
        fraction = local / d;
    }
    if (timingFunction) fraction = timingFunction->evaluate(fraction);
    return valueAtFraction(fraction, modelValue);
}

}  // namespace tesselwick
