#pragma once

#include <memory>
#include <unordered_map>

#include "Canvas/BoardDocument.h"
#include "Canvas/ItemLayer.h"
#include "Canvas/TitleSpaceWatch.h"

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

// Measures the group's room now and keeps in `watch` what it was measured from.
TitleSpace watchedTitleSpace(const BoardDocument& document, const CanvasItem& group, double zoom,
                             TitleSpaceWatch& watch);
// The same refresh, watching every group measured from now on.
int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument& document, double zoom, TitleSpaceWatch& watch);
// Re-measures only the live group layers among `groups`, as a change named them.
int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument& document, double zoom, TitleSpaceWatch& watch,
                      const IDSet& groups);

}  // namespace TitleSpaces

}  // namespace tesselwick
