#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

namespace {

// Below this many device pixels a side the layer engine draws a group's
// background from a cached image, which costs less than this.
constexpr double kMinTintSide = 1024;

bool stillAndWhole(const Layer& layer) {
    return !layer.hasAnimations() && !layer.isHidden() && layer.opacity() == 1 && layer.hasIdentityTransform();
}

// A group whose background alone the grid may paint: a plain translucent fill under its parts.
bool tintable(const ItemLayer& group) {
    const LayerState& s = group.modelState();
    return stillAndWhole(group) && !group.regionTint.isClear() && group.regionTint.alpha < 1 &&
           (s.shadowOpacity == 0 || s.shadowColor.isClear()) && s.contents.isNull() && !group.shouldRasterize();
}

}  // namespace

std::vector<GridLayer::Tint> CanvasView::tintsUnderGrid(const QTransform& rootToDevice) {
    std::vector<GridLayer::Tint> tints;
    std::unordered_set<const Layer*> taken;
    const Layer& root = *rootLayer();
    // Exact only straight over the opaque canvas colour and the grid, nothing between.
    bool plain = gridLayer_->paintsCanvas && root.backgroundColor().isClear() && !root.hasAnimations() &&
                 root.opacity() == 1 && stillAndWhole(*gridLayer_) && stillAndWhole(*worldLayer_) &&
                 rootToDevice.type() <= QTransform::TxScale;
    if (plain) {
        std::unordered_map<const Layer*, ItemLayer*> groups;
        for (const auto& [id, layer] : layers_)
            if (layer->kind == ItemKind::region && tintable(*layer)) groups.emplace(layer.get(), layer.get());
        // What paints above the last tintable group is not asked: spinning balls
        // would otherwise have their extents gathered again every frame.
        size_t groupsLeft = groups.size();
        const LayerState& w = worldLayer_->modelState();
        QTransform plane = w.sublayerMatrix().flattened() * (w.toSuperlayerPlane(true) * rootToDevice);
        std::vector<QRectF> below;  // what the world paints before each layer
        bool belowUnknown = plane.type() > QTransform::TxScale || !(plane.m11() > 0 && plane.m22() > 0);
        for (const Layer* layer : worldLayer_->paintOrder()) {
            if (belowUnknown || groupsLeft == 0) break;
            if (layer->isHidden() || !(layer->opacity() > 0) || !layer->isModelDrawable()) continue;
            QTransform toDevice = layer->modelState().toSuperlayerPlane(layer->hasIdentityTransform()) * plane;
            auto found = groups.find(layer);
            if (found != groups.end()) {
                --groupsLeft;
                const Rect& b = layer->bounds();
                QRectF area = toDevice.mapRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height));
                bool large = area.width() > kMinTintSide || area.height() > kMinTintSide;
                QRectF reach = area.adjusted(-2, -2, 2, 2);
                bool clear =
                    std::none_of(below.begin(), below.end(), [&](const QRectF& r) { return r.intersects(reach); });
                if (large && clear) {
                    LayerState shape = layer->modelState();
                    shape.backgroundColor = found->second->regionTint;
                    tints.push_back({std::move(shape), toDevice});
                    taken.insert(layer);
                }
            }
            std::optional<Rect> extent = layer->paintExtent();
            if (!extent || !toDevice.isAffine()) {
                belowUnknown = true;  // animated or thrown anywhere: nothing above it is exact
                continue;
            }
            below.push_back(
                toDevice.mapRect(QRectF(extent->origin.x, extent->origin.y, extent->size.width, extent->size.height)));
        }
    }
    QuietTransaction quiet;
    for (const auto& [id, layer] : layers_)
        if (layer->kind == ItemKind::region) layer->setTintedByGrid(taken.count(layer.get()) > 0);
    return tints;
}

}  // namespace tesselwick
