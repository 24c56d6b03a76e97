#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "Canvas/ItemLayer.h"
#include "Canvas/TitleSpaces.h"

namespace tesselwick {

// The item layers on screen by item, and per kind the layers put by for reuse,
// so that panning makes no layers once warm. A layer is live or pooled, never
// both, and a pool keeps at most kCapacity.
class LayerPool {
public:
    using Layers = std::vector<std::shared_ptr<ItemLayer>>;
    using const_iterator = ItemLayerMap::const_iterator;
    static constexpr std::size_t kCapacity = 400;

    // The live layers.
    const ItemLayerMap& live() const { return live_; }
    const_iterator begin() const { return live_.begin(); }
    const_iterator end() const { return live_.end(); }
    const_iterator find(const UUID& id) const { return live_.find(id); }
    std::size_t count(const UUID& id) const { return live_.count(id); }
    std::size_t size() const { return live_.size(); }
    bool empty() const { return live_.empty(); }

    // A layer of the kind for the item, live from now on: a pooled one if any, else a new one.
    std::shared_ptr<ItemLayer> take(const UUID& id, ItemKind kind);
    // Takes the live layer out of the layer tree and of the live ones, and keeps
    // it for reuse while its pool has room.
    void recycle(const_iterator found);
    // The layers of the kind put by, the last one put by last.
    const Layers& pooled(ItemKind kind) const;

private:
    friend class CanvasViewTestAccess;

    ItemLayerMap live_;
    std::map<ItemKind, Layers> pools_;
};

}  // namespace tesselwick
