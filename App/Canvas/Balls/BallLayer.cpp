#include "Canvas/BallLayer.h"

namespace tesselwick {

const LayerActionsRef& BallLayer::noActions() {
    static const LayerActionsRef table = std::make_shared<const LayerActions>(LayerActions{
        {"position", nullptr},
        {"bounds", nullptr},
        {"transform", nullptr},
        {"zPosition", nullptr},
        {"opacity", nullptr},
        {"contents", nullptr},
        {"hidden", nullptr},
        {"sublayers", nullptr},
    });
    return table;
}

}  // namespace tesselwick
