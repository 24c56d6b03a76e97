/*
 * Measures the room around group titles, caches it on each live group layer, and lays a header out
 * again only when the room differs from the cached one. Each refresh runs inside one layer
 * transaction with actions disabled, so its changes land together without animating. The watched
 * variants also record what every measurement was based on.
 */
#include "Canvas/TitleSpaces.h"

#include "Canvas/GroupTitleSpace.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick::TitleSpaces {

TitleSpace titleSpace(const BoardDocument* document, const CanvasItem& group, double zoom) {
    return GroupTitleSpace::measure(document, group, zoom);
}

TitleSpace currentTitleSpace(const ItemLayerMap& layers, const BoardDocument* document, const CanvasItem& group,
                             double zoom) {
    // An entry holding a null layer counts as no live layer and falls through to measuring.
    if (auto it = layers.find(group.id); it != layers.end() && it->second) return it->second->titleSpace;
    return titleSpace(document, group, zoom);
}

namespace {

// Keeps the room on the layer and lays its header out again when it changed;
// true when it did.
bool relayout(ItemLayer& layer, const TitleSpace& space) {
    if (space == layer.titleSpace) return false;
    layer.titleSpace = space;
    layer.layoutRegionHeader();
    return true;
}

// The live group layer with an item, or none.
const CanvasItem* groupOf(const ItemLayer* layer, const UUID& id, const BoardDocument& document) {
    // The item is also null when the document no longer has the id; the refreshes then skip the
    // layer, which keeps its last room.
    if (!layer || layer->kind != ItemKind::region) return nullptr;
    return document.find(id);
}

}  // namespace

int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument* document, double zoom) {
    // Returns before the transaction opens, so each begin() below has its commit().
    if (!document) return 0;
    // The bool from relayout() adds 0 or 1: three groups with one changed give 1.
    int laidOut = 0;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    for (const auto& [id, layer] : layers)
        if (const CanvasItem* item = groupOf(layer.get(), id, *document))
            laidOut += relayout(*layer, titleSpace(document, *item, zoom));
    LayerTransaction::commit();
    return laidOut;
}

TitleSpace watchedTitleSpace(const BoardDocument& document, const CanvasItem& group, double zoom,
                             TitleSpaceWatch& watch) {
    GroupTitleSpace::Measurement measurement = GroupTitleSpace::measureWithSources(&document, group, zoom);
    // Recorded even when the room turns out unchanged, because what it was measured from may still
    // differ.
    watch.record(group, measurement, zoom);
    return measurement.space;
}

int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument& document, double zoom, TitleSpaceWatch& watch) {
    // Has to come before the loop, whose measurements fill the watch again for this zoom.
    watch.startOver(zoom);
    int laidOut = 0;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    for (const auto& [id, layer] : layers)
        if (const CanvasItem* item = groupOf(layer.get(), id, document))
            laidOut += relayout(*layer, watchedTitleSpace(document, *item, zoom, watch));
    LayerTransaction::commit();
    return laidOut;
}

// Does not start the watch over, since groups outside the set are not measured here and would not
// be recorded again. The set may hold any ids: those without a live group layer are skipped.
int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument& document, double zoom, TitleSpaceWatch& watch,
                      const IDSet& groups) {
    int laidOut = 0;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    for (const UUID& id : groups) {
        auto found = layers.find(id);
        if (found == layers.end()) continue;
        if (const CanvasItem* item = groupOf(found->second.get(), id, document))
            laidOut += relayout(*found->second, watchedTitleSpace(document, *item, zoom, watch));
    }
    LayerTransaction::commit();
    return laidOut;
}

}  // namespace tesselwick::TitleSpaces
