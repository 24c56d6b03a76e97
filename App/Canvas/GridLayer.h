#pragma once

#include "Canvas/Camera.h"
#include "Canvas/Layers/Layer.h"
#include "Canvas/Layers/LayerColor.h"

namespace tesselwick {

// The dot grid under the board: dots where board coordinates are multiples of
// a step chosen so they stay 16 to 40 points apart on screen.
class GridLayer : public Layer {
public:
    GridLayer();
    static std::shared_ptr<GridLayer> make() { return std::make_shared<GridLayer>(); }

    Camera camera;
    LayerColor dotColor = LayerColor::rgb(0, 0, 0);

    // The board step between dots at this zoom; none for a zoom that is not a
    // positive finite number or whose step would leave the double range.
    static std::optional<double> step(double zoom);

    bool drawsItself() const override { return true; }
    void draw(QPainter& painter) override;
    // Every camera change redraws it: a backing image would be made and copied every frame.
    bool drawsIntoFrame() const override { return true; }
    LayerAnimationRef action(std::string_view key) const override;

    static constexpr double kBaseStep = 32;
    static constexpr double kDotSide = 1.6;
};

}  // namespace tesselwick
