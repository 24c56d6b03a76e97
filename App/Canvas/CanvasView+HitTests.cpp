/*
 * Finds what lies under a world point and acts on a double click there. The header and column edge
 * searches walk the regions that have layers and let the deepest nested one win. A double click
 * tries headers first, then the document's own hit test, and an empty spot gets a new note. Text
 * items are written to the board before they are selected and opened for editing.
 */
#include <algorithm>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasTexts.h"
#include "Canvas/CanvasView.h"

namespace tesselwick {

TitleSpace CanvasView::currentTitleSpace(const CanvasItem& group) const {
    auto board = controller_.lock();
    return TitleSpaces::currentTitleSpace(layers_.live(), board ? &board->document() : nullptr, group, camera().zoom);
}

// Regions without a layer can't be hit. The result is a copy, so it stays valid when the document
// changes.
std::optional<CanvasItem> CanvasView::regionHeader(Point world) const {
    auto board = controller_.lock();
    if (!board) return std::nullopt;
    const BoardDocument& document = board->document();
    const CanvasItem* best = nullptr;
    // Starts below 0, so a region at depth 0 can win too.
    int bestDepth = -1;
    for (const auto& [id, layer] : layers_) {
        const CanvasItem* item = document.find(id);
        if (!item || item->kind != ItemKind::region) continue;
        if (!ItemLayer::headerRect(*item, camera().zoom, currentTitleSpace(*item)).contains(world)) continue;
        int depth = document.depth(id);
        if (depth > bestDepth) {
            best = item;
            bestDepth = depth;
        }
    }
    return best ? std::optional<CanvasItem>(*best) : std::nullopt;
}

// Gives nothing when the board is gone, otherwise searches its document.
std::optional<CanvasView::ColumnEdge> CanvasView::columnEdge(Point world) const {
    auto board = controller_.lock();
    if (!board) return std::nullopt;
    return columnEdge(board->document(), world);
}

std::optional<CanvasView::ColumnEdge> CanvasView::columnEdge(const BoardDocument& document, Point world) const {
    // At or below this zoom there are no column edges to grab, and the search ends before it looks
    // at any layer.
    if (!(camera().zoom > CanvasInput::kColumnEdgeZoom)) return std::nullopt;
    const SpatialIndex& index = document.index();
    std::optional<ColumnEdge> deepest;
    int deepestDepth = -1;
    // Cheapest tests first: this runs at every pointer move. The index holds
    // every region's frame in a flat table, nearer than the item map.
    for (const auto& [id, layer] : layers_) {
        if (layer->kind != ItemKind::region) continue;
        const std::optional<Rect> frame = index.frame(id);
        if (!frame) continue;
        auto side = CanvasInput::columnEdgeHit(*frame, world, camera().zoom);
        if (!side) continue;
        // Reached only when the pointer is on an edge, so the item lookup and the grid test are
        // rarely paid for.
        const CanvasItem* item = document.find(id);
        if (!item || item->kind != ItemKind::region || !document.isGridRegion(id)) continue;
        // The first of equal depths wins, as in the layer map's order.
        if (int depth = document.depth(id); depth > deepestDepth) {
            deepest = ColumnEdge{id, *side};
            deepestDepth = depth;
        }
    }
    return deepest;
}

void CanvasView::handleDoubleClick(Point world) {
    auto board = controller_.lock();
    if (!board) return;
    std::optional<CanvasItem> target = regionHeader(world);
    // Asked only when no header was hit, so a header wins over any item the hit test would find at
    // that point.
    if (!target) target = board->document().hitTest(world);
    if (!target) {
        createTextItem(ItemKind::note, world);
        return;
    }
    switch (target->kind) {
        case ItemKind::file:
            board->open({target->id});
            break;
        case ItemKind::note:
        case ItemKind::label:
            beginEditingText(target->id);
            break;
        case ItemKind::region:
            // The header is tested again because the region may have come from the plain hit test.
            // On the header the title is edited; elsewhere an open region is fitted into the view
            // and a collapsed one is toggled.
            if (ItemLayer::headerRect(*target, camera().zoom, currentTitleSpace(*target)).contains(world))
                beginEditingText(target->id);
            else if (!target->isCollapsed)
                animate(Camera::fitting(target->frame, usableViewport(), 60, 1.5), true);
            else
                board->toggleCollapse(IDSet{target->id});
            break;
        case ItemKind::connector:
            break;
    }
}

// Any kind other than note makes a label.
void CanvasView::createTextItem(ItemKind kind, Point world) {
    auto board = controller_.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    const bool isNote = kind == ItemKind::note;
    CanvasItem item;
    item.id = UUID::random();
    item.kind = isNote ? ItemKind::note : ItemKind::label;
    item.frame = CanvasInput::newTextItemFrame(item.kind, world);
    // One above the highest z, so the new item lies on top of everything on the board.
    item.z = document.maxZ() + 1;
    item.text = "";
    if (isNote) item.color = CanvasColor::yellow;
    // An item created over a region becomes its child; elsewhere it has no parent.
    if (auto parent = document.region(world)) item.parentID = parent->id;
    board->perform(std::string(isNote ? CanvasTexts::addStickyNote : CanvasTexts::addText),
                   [&](Transaction& transaction) { transaction.set(item); });
    // Selection and editing go by id, so they come after the transaction that stores the item.
    board->setSelection({item.id});
    beginEditingText(item.id);
}

}  // namespace tesselwick
