/*
 * Shifts a selection together with everything nested in it. The selection is first cut to its
 * topmost items, then widened to their descendants, and each resulting item is offset once.
 */
#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

// Whether one of the item's first kMaxNestingDepth ancestors is in `ids`.
bool hasAncestorIn(const BoardDocument& document, const CanvasItem& item, const IDSet& ids) {
    std::optional<UUID> parent = item.parentID;
    for (int step = 0; step < BoardDocument::kMaxNestingDepth && parent; ++step) {
        const CanvasItem* ancestor = document.find(*parent);
        // A parent that is not on the board ends the chain, so the item counts as topmost.
        if (!ancestor) return false;
        if (ids.contains(ancestor->id)) return true;
        parent = ancestor->parentID;
    }
    return false;
}

}  // namespace

IDSet BoardDocument::topLevel(const IDSet& ids) const {
    IDSet result;
    for (const UUID& id : ids) {
        const CanvasItem* item = find(id);
        if (!item || !hasAncestorIn(*this, *item, ids)) result.insert(id);
    }
    return result;
}

IDSet BoardDocument::movingSet(const IDSet& ids) const {
    IDSet result;
    for (const UUID& id : topLevel(ids)) {
        const CanvasItem* item = find(id);
        if (!item || !item->isSpatial()) continue;
        result.insert(id);
        for (const UUID& inner : descendants(id)) result.insert(inner);
    }
    return result;
}

void BoardDocument::move(const IDSet& ids, Size offset, Transaction& transaction) const {
    // For a selection of a group and a card inside it, topLevel keeps the group and the card
    // returns as its descendant, so an offset of 30 moves the card by 30, not 60. Origins are read
    // from the transaction, so repeated moves in one edit add up.
    for (const UUID& id : movingSet(ids))
        if (const CanvasItem* item = transaction.find(id))
            transaction.setOrigin(*item, {item->frame.origin.x + offset.width, item->frame.origin.y + offset.height});
}

}  // namespace tesselwick
