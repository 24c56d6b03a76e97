#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "Canvas/BallGeometry.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"
#include "Layers/Layer.h"

namespace tesselwick {

// A collapsed group drawn as a turning sphere of up to 40 thumbnail tiles. It
// knows nothing of boards: the canvas hands it tiles and a spin angle. Its
// group's item layer places it and shows or hides it.
class BallLayer : public Layer {
public:
    struct Item {
        UUID id;
        QImage image;  // null: the tile shows only its background and border
        double aspect = 1;  // width ÷ height of the member card
    };
    // Where a tile is drawn at an angle, in the ball's own coordinates.
    struct Placement {
        Rect frame;
        double depth = 0.5;
    };

    static constexpr double kTilt = 0.32;
    static constexpr double kPerspective = 3.2;

    BallLayer();
    static std::shared_ptr<BallLayer> make() { return std::make_shared<BallLayer>(); }

    // Position, bounds, transform, z, opacity, contents, hidden and sublayers
    // change without implicit animation.
    static const LayerActionsRef& noActions();

    const std::vector<Item>& items() const { return items_; }
    const std::vector<Layer::Ref>& tiles() const { return tiles_; }
    const std::vector<SpherePoint>& points() const { return points_; }

    // Shows the first 40 items; tiles are remade only when the ids or their order change.
    void setItems(std::vector<Item> items);
    // Replaces the picture of the tile with this id; nothing when none has it.
    void setImage(const QImage& image, const UUID& id);
    std::vector<Placement> placements(double angle) const;
    // Moves, sizes, orders and fades the tiles for the angle, never animated.
    void render(double angle);
    // Where the tiles can be at any angle: a turn repaints only there.
    std::optional<Rect> changeReach() const override;
    // How far a tile reaches from the centre at most, in ball widths: tiles
    // near the rim stand out of the ball in perspective.
    static constexpr double kReach = 0.6;

private:
    static Layer::Ref makeTile();
    void placeInto(double angle, std::vector<Placement>& result) const;

    std::vector<Item> items_;
    std::vector<Layer::Ref> tiles_;
    std::vector<SpherePoint> points_;
    std::vector<Placement> placed_;
};

}  // namespace tesselwick
