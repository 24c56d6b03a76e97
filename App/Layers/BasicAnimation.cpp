/*
 * Blends between two ends; with only `toValue` set, it runs from the model value to that.
 */
#include "Layers/BasicAnimation.h"

namespace tesselwick {

LayerValue BasicAnimation::valueAtFraction(double fraction, const LayerValue& modelValue) const {
    const LayerValue& from = fromValue ? *fromValue : modelValue;
    const LayerValue& to = toValue ? *toValue : modelValue;
    return interpolateValues(from, to, fraction);
}

}  // namespace tesselwick
