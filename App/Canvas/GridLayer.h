#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <vector>

#include "Canvas/Camera.h"
#include "Layers/Layer.h"
#include "Layers/LayerColor.h"
#include "Layers/LayerState.h"

namespace tesselwick {

// The dot grid under the board: dots where board coordinates are multiples of
// a step chosen so they stay 16 to 40 points apart on screen.
class GridLayer : public Layer {
public:
    GridLayer();
    static std::shared_ptr<GridLayer> make() { return std::make_shared<GridLayer>(); }

    Camera camera;
    LayerColor dotColor = LayerColor::rgb(0, 0, 0);

    // A translucent rounded background that would be painted straight over the
    // grid and the opaque canvas colour, with nothing between: the grid paints
    // it instead, its inside as one opaque fill with the dots there tinted in
    // advance, which spares blending a screen-sized fill every frame.
    struct Tint {
        LayerState shape;     // bounds, corners and background colour, as the layer paints them
        QTransform toDevice;  // the shape's points to device pixels
    };
    // Asked on every draw with the grid's own points-to-device transform; the
    // caller stops painting those backgrounds itself. Only while the grid paints the canvas.
    std::function<std::vector<Tint>(const QTransform& toDevice)> tintsBelow;
    // The grid fills its bounds with the opaque canvas colour first, but for the
    // insides of tints: each pixel is written once.
    bool paintsCanvas = false;
    QColor canvasColor = Qt::white;

    // The board step between dots at this zoom; none for a zoom that is not a
    // positive finite number or whose step would leave the double range.
    static std::optional<double> step(double zoom);

    bool drawsItself() const override { return true; }
    using Layer::draw;
    void draw(PaintTarget& target) override;
    // Every camera change redraws it: a backing image would be made and copied every frame.
    bool drawsIntoFrame() const override { return true; }
    LayerAnimationRef action(std::string_view key) const override;

    static constexpr double kBaseStep = 32;
    static constexpr double kDotSide = 1.6;

private:
    // Dot centres in the grid's points, columns and rows.
    struct Dots {
        std::vector<double> xs, ys;
    };
    // A tint as painted: the opaque inside on whole device pixels, less the dots its edge would cut.
    struct TintPlan {
        const Tint* tint;
        QRect inside;    // dots wholly in it take the tinted colour
        QRegion opaque;  // the inside but for those cut dots
        QColor insideColor, dotColor;
    };
    std::optional<Dots> dots() const;
    std::vector<TintPlan> plan(const std::vector<Tint>& tints, const Dots& dots, const QTransform& toDevice) const;
    void drawDots(PaintTarget& target, const Dots& dots, const std::vector<TintPlan>& plans) const;
    bool drawDotRows(PaintTarget& target, const Dots& dots, const std::vector<std::vector<bool>>& rowHeld,
                     const std::function<QColor(size_t, size_t)>& colorAt) const;
    static void paintOutsideInside(QPainter& painter, const TintPlan& plan);
    static bool paintInPieces(QPainter& painter, const Tint& tint, const QRegion& rest);
};

}  // namespace tesselwick
