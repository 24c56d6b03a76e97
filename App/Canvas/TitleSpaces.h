#pragma once

#include <memory>
#include <unordered_map>

#include "Canvas/BoardDocument.h"
#include "Canvas/ItemLayer.h"

namespace tesselwick {

// The canvas's live item layers by item id.
using ItemLayerMap = std::unordered_map<UUID, std::shared_ptr<ItemLayer>>;

// The room around group titles as the canvas keeps it: measured now, cached
// per live group layer, and refreshed after item and camera changes.
namespace TitleSpaces {

TitleSpace titleSpace(const BoardDocument* document, const CanvasItem& group, double zoom);
// The cached value of the group's live layer, whatever its age; else measured now.
TitleSpace currentTitleSpace(const ItemLayerMap& layers, const BoardDocument* document, const CanvasItem& group,
                             double zoom);
// Re-measures every live group layer and lays out again those whose room
// changed; returns how many were laid out.
int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument* document, double zoom);

}  // namespace TitleSpaces

}  // namespace tesselwick
