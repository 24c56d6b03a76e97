#pragma once

#include <memory>

#include "Canvas/Layers/Layer.h"

namespace tesselwick {

// A collapsed group's ball of thumbnails. The canvas fills its tiles; a group's
// item layer only places it and shows or hides it.
class BallLayer : public Layer {
public:
    static std::shared_ptr<BallLayer> make() { return std::make_shared<BallLayer>(); }

    // Position, bounds, transform, z, opacity, contents, hidden and sublayers
    // change without implicit animation.
    static const LayerActionsRef& noActions();
};

}  // namespace tesselwick
