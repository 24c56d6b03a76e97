#include "Canvas/TitleSpaces.h"

#include "Canvas/GroupTitleSpace.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick::TitleSpaces {

TitleSpace titleSpace(const BoardDocument* document, const CanvasItem& group, double zoom) {
    return GroupTitleSpace::measure(document, group, zoom);
}

TitleSpace currentTitleSpace(const ItemLayerMap& layers, const BoardDocument* document, const CanvasItem& group,
                             double zoom) {
    if (auto it = layers.find(group.id); it != layers.end() && it->second) return it->second->titleSpace;
    return titleSpace(document, group, zoom);
}

int refreshTitleSpace(const ItemLayerMap& layers, const BoardDocument* document, double zoom) {
    if (!document) return 0;
    int laidOut = 0;
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    for (const auto& [id, layer] : layers) {
        if (!layer || layer->kind != ItemKind::region) continue;
        const CanvasItem* item = document->find(id);
        if (!item) continue;
        const TitleSpace space = titleSpace(document, *item, zoom);
        if (space == layer->titleSpace) continue;
        layer->titleSpace = space;
        layer->layoutRegionHeader();
        ++laidOut;
    }
    LayerTransaction::commit();
    return laidOut;
}

}  // namespace tesselwick::TitleSpaces
