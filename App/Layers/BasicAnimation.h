#pragma once

#include "Layers/LayerAnimation.h"

namespace tesselwick {

// From one value to another; a missing end is the layer's model value.
class BasicAnimation final : public LayerAnimation {
public:
    using LayerAnimation::LayerAnimation;
    static std::shared_ptr<BasicAnimation> make(std::string keyPath) {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }
    std::shared_ptr<LayerAnimation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

    std::optional<LayerValue> fromValue;
    std::optional<LayerValue> toValue;

protected:
    LayerValue valueAtFraction(double fraction, const LayerValue& modelValue) const override;
};

}  // namespace tesselwick
