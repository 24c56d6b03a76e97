/*
 * Hands out item layers and takes them back, reusing the one of that kind returned last before
 * making another.
 */
#include "Canvas/LayerPool.h"

namespace tesselwick {

std::shared_ptr<ItemLayer> LayerPool::take(const UUID& id, ItemKind kind) {
    auto& pool = pools_[kind];
    std::shared_ptr<ItemLayer> layer;
    if (pool.empty()) {
        layer = ItemLayer::make(kind);
    } else {
        layer = std::move(pool.back());
        pool.pop_back();
    }
    live_[id] = layer;
    return layer;
}

void LayerPool::recycle(const_iterator found) {
    const std::shared_ptr<ItemLayer>& layer = found->second;
    layer->removeFromSuperlayer();
    layer->prepareForReuse();
    auto& pool = pools_[layer->kind];
    if (pool.size() < kCapacity) pool.push_back(layer);
    // Must stay last: `layer` refers into this map entry. When the pool is full, this also lets go
    // of the map's hold on the layer.
    live_.erase(found);
}

const LayerPool::Layers& LayerPool::pooled(ItemKind kind) const {
    static const Layers none;
    auto found = pools_.find(kind);
    return found != pools_.end() ? found->second : none;
}

}  // namespace tesselwick
