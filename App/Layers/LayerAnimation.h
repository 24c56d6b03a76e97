#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Layers/LayerValue.h"
#include "Layers/TimingFunction.h"

namespace tesselwick {

// One animation of a key path, timed in its layer's local time.
class LayerAnimation {
public:
    enum class FillMode { removed, forwards, backwards, both };

    explicit LayerAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
    virtual ~LayerAnimation() = default;
    virtual std::shared_ptr<LayerAnimation> clone() const = 0;

    std::string keyPath;
    double beginTime = 0;  // 0: the layer's local time when the transaction commits
    double duration = 0;   // 0 or less: 0.25 s
    double speed = 1;
    TimingFunctionRef timingFunction;  // none: linear
    FillMode fillMode = FillMode::removed;
    bool isRemovedOnCompletion = true;

    double activeDuration() const;
    // The animation's own time at the layer's local time; negative before its begin.
    double animationTime(double layerTime) const;
    bool hasEnded(double layerTime) const;
    // The value shown at the layer's local time over the model value; none when
    // the animation has no effect then.
    std::optional<LayerValue> valueAt(double layerTime, const LayerValue& modelValue) const;

protected:
    // The value at an eased fraction 0…1 of the animation.
    virtual LayerValue valueAtFraction(double fraction, const LayerValue& modelValue) const = 0;
};

using LayerAnimationRef = std::shared_ptr<LayerAnimation>;

}  // namespace tesselwick
