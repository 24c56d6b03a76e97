/*
 * Draws a ball as flat tiles: each item gets one tile layer and one point on a sphere. setItems
 * builds both, and render projects the points at the given angle and places the tiles accordingly.
 * Items, tiles and points share one index, so they have to be rebuilt together. The spin itself
 * comes from outside; nothing here keeps time.
 */
#include "Canvas/Balls/BallLayer.h"

#include <algorithm>
#include <cmath>

#include "Canvas/QuietTransaction.h"

namespace tesselwick {

namespace {

// An aspect that is not a number would spread NaN into the tile's bounds.
double tileAspect(double aspect) { return std::isfinite(aspect) ? std::clamp(aspect, 0.5, 2.0) : 1; }

// Order counts and different lengths never match, but images and aspects are left out: a change in
// those keeps the tiles.
bool sameIDs(const std::vector<BallLayer::Item>& a, const std::vector<BallLayer::Item>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const BallLayer::Item& x, const BallLayer::Item& y) { return x.id == y.id; });
}

}  // namespace

BallLayer::BallLayer() { setActions(noActions()); }

// A null entry switches the implicit animation for its key off. The table is built once and shared
// by the ball and its tiles.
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

Layer::Ref BallLayer::makeTile() {
    // Its look is set up at once: only the four placing keys have null actions.
    QuietTransaction quiet;
    auto tile = Layer::make();
    tile->setActions(noActions());
    tile->setShouldRasterize(true);  // thousands of small rounded tiles turn every frame
    tile->setContentsGravity(ContentsGravity::resizeAspectFill);
    tile->setMasksToBounds(true);
    tile->setCornerRadius(5);
    tile->setBorderWidth(2);
    tile->setBorderColor(LayerColor::rgb(1, 1, 1, 0.95));
    tile->setBackgroundColor(LayerColor::rgb(0.5, 0.5, 0.5, 0.25));
    return tile;
}

void BallLayer::setItems(std::vector<Item> items) {
    if (items.size() > static_cast<std::size_t>(BallGeometry::maxItems)) items.resize(BallGeometry::maxItems);
    // The comparison comes after the cut to the maximum, so a change beyond the last shown item
    // does not remake the tiles.
    if (!sameIDs(items, items_)) {
        for (const auto& tile : tiles_) tile->removeFromSuperlayer();
        tiles_.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            tiles_.push_back(makeTile());
            addSublayer(tiles_.back());
        }
        // The points depend on the count alone, so they stay valid while the ids are unchanged.
        points_ = BallGeometry::points(static_cast<int>(items.size()));
    }
    // From here on the loop must read items_, since the parameter has been moved from. Pictures
    // are set even when the tiles were kept.
    items_ = std::move(items);
    for (std::size_t i = 0; i < tiles_.size() && i < items_.size(); ++i) tiles_[i]->setContents(items_[i].image);
}

// The item is updated along with its tile, so both hold the same picture. With duplicate ids only
// the first match changes.
void BallLayer::setImage(const QImage& image, const UUID& id) {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    if (found == items_.end()) return;
    found->image = image;
    const auto index = static_cast<std::size_t>(found - items_.begin());
    if (index < tiles_.size()) tiles_[index]->setContents(image);
}

std::vector<BallLayer::Placement> BallLayer::placements(double angle) const {
    std::vector<Placement> result;
    placeInto(angle, result);
    return result;
}

void BallLayer::placeInto(double angle, std::vector<Placement>& result) const {
    result.clear();
    result.reserve(items_.size());
    const Rect& box = bounds();
    const double w = box.width();
    const double cx = box.midX(), cy = box.midY();
    const double n = static_cast<double>(std::max<std::size_t>(items_.size(), 1));
    // Tiles shrink as their number grows, within limits. In a ball 100 wide, one tile has a base
    // side of 36, nine have about 20.7 and forty have 15.
    const double t = w * std::clamp(0.62 / std::sqrt(n), 0.15, 0.36);
    // Leaves just over half a tile between the sphere and the ball's edge: for a base side of 15
    // in a width of 100, the radius is 41.75.
    const double r = w / 2 - 0.55 * t;
    for (std::size_t i = 0; i < items_.size() && i < points_.size(); ++i) {
        const auto p = BallGeometry::project(points_[i], angle, kTilt, kPerspective);
        // The root spreads the aspect over both sides and keeps the area: a side of 10 at aspect
        // 1.44 becomes 12 by 8.33.
        const double a = std::sqrt(tileAspect(items_[i].aspect));
        const double side = t * p.scale * (0.8 + 0.2 * p.depth);
        const double width = side * a, height = side / a;
        result.push_back({Rect(cx + r * p.x - width / 2, cy + r * p.y - height / 2, width, height), p.depth});
    }
}

void BallLayer::render(double angle) {
    placeInto(angle, placed_);  // kept for its capacity: the ball turns every frame
    for (std::size_t i = 0; i < placed_.size() && i < tiles_.size(); ++i) {
        const Placement& place = placed_[i];
        Layer& tile = *tiles_[i];
        // Depth drives three things: size (through the frame), stacking and opacity, which runs
        // from 0.45 at depth 0 to 1 at depth 1.
        tile.setPlacing({Rect(0, 0, place.frame.size.width, place.frame.size.height), place.frame.center(),
                         place.depth * 100, 0.45 + 0.55 * place.depth});
    }
}

// Both axes use the width: a ball 100 wide gives a square of 120 around its centre, whatever the
// angle.
std::optional<Rect> BallLayer::changeReach() const {
    const Rect& box = bounds();
    const double reach = kReach * box.width();
    return Rect(box.midX() - reach, box.midY() - reach, 2 * reach, 2 * reach);
}

}  // namespace tesselwick
