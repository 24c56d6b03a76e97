#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

#include "Canvas/CanvasItem.h"
#include "Layers/Layer.h"
#include "Layers/ShapeLayer.h"

namespace tesselwick {

// The shapes of the connectors drawn, by connector: each is a sublayer of the
// one layer given, from when it is made until it is removed.
class ConnectorShapes {
public:
    explicit ConnectorShapes(Layer::Ref parent) : parent_(std::move(parent)) {}

    // The connector's shape, made in the layer when it has none yet.
    ShapeLayer& shape(const UUID& id);
    void remove(const UUID& id);
    // Removes the shapes of the connectors not among `drawn`.
    void keepOnly(const IDSet& drawn);
    void setLineWidth(double width);

    bool contains(const UUID& id) const { return shapes_.count(id) > 0; }
    const ShapeLayer& at(const UUID& id) const { return *shapes_.at(id); }
    std::size_t size() const { return shapes_.size(); }
    bool empty() const { return shapes_.empty(); }

private:
    Layer::Ref parent_;
    std::unordered_map<UUID, std::shared_ptr<ShapeLayer>> shapes_;
};

}  // namespace tesselwick
