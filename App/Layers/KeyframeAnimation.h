#pragma once

#include <vector>

#include "Layers/LayerAnimation.h"

namespace tesselwick {

// Through a list of values at key times (0…1, evenly spaced when absent), each
// segment paced by its own curve (linear when absent).
class KeyframeAnimation final : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    static std::shared_ptr<KeyframeAnimation> make(std::string keyPath) {
        return std::make_shared<KeyframeAnimation>(std::move(keyPath));
    }
    std::shared_ptr<LayerAnimation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }

    std::vector<LayerValue> values;
    std::vector<double> keyTimes;
    std::vector<TimingFunctionRef> timingFunctions;

protected:
    LayerValue valueAtFraction(double fraction, const LayerValue& modelValue) const override;
};

}  // namespace tesselwick
