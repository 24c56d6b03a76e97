/*
 * Keeps one shape layer per connector id, made on first request and detached from the parent layer
 * whenever its map entry is erased.
 */
#include "Canvas/ConnectorShapes.h"

namespace tesselwick {

namespace {

const LayerActionsRef& shapeNoActions() {
    static const LayerActionsRef table = std::make_shared<const LayerActions>(
        LayerActions{{"path", nullptr}, {"strokeColor", nullptr}, {"lineWidth", nullptr}});
    return table;
}

}  // namespace

ShapeLayer& ConnectorShapes::shape(const UUID& id) {
    auto& shape = shapes_[id];
    // The lookup above leaves a null pointer for a new id, which marks the shape as still to be
    // made.
    if (!shape) {
        shape = ShapeLayer::make();
        shape->setActions(shapeNoActions());
        shape->setFillColor(LayerColor::clear());
        parent_->addSublayer(shape);
    }
    return *shape;
}

void ConnectorShapes::remove(const UUID& id) {
    auto found = shapes_.find(id);
    if (found == shapes_.end()) return;
    found->second->removeFromSuperlayer();
    shapes_.erase(found);
}

void ConnectorShapes::keepOnly(const IDSet& drawn) {
    for (auto it = shapes_.begin(); it != shapes_.end();) {
        if (drawn.count(it->first)) {
            ++it;
            continue;
        }
        it->second->removeFromSuperlayer();
        // erase() returns the next entry, so only kept entries advance the iterator themselves.
        it = shapes_.erase(it);
    }
}

// Reaches existing shapes only; one made later does not get this width.
void ConnectorShapes::setLineWidth(double width) {
    for (auto& [id, shape] : shapes_) shape->setLineWidth(width);
}

}  // namespace tesselwick
