/*
 * Stages new z values for the chosen items in the caller's transaction, leaving the board itself
 * unchanged.
 */
#include <algorithm>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/ItemKindTraits.h"

namespace tesselwick {

void BoardDocument::bringToFront(const IDSet& ids, Transaction& transaction) const {
    // Read from the committed items, so a higher z staged earlier in this transaction is not
    // counted.
    double top = maxZ();
    std::vector<const CanvasItem*> raised;
    for (const UUID& id : ids) {
        const CanvasItem* item = find(id);
        if (item && traits(item->kind).raisedToFront) raised.push_back(item);
    }
    // Equal z keeps id order. With top 7, items at 2 and 5 become 8 and 9.
    std::stable_sort(raised.begin(), raised.end(), [](const CanvasItem* a, const CanvasItem* b) { return a->z < b->z; });
    double step = 0;
    for (const CanvasItem* item : raised) {
        step += 1;  // used up even when the transaction no longer holds the item
        transaction.update(item->id, [&](CanvasItem& staged) { staged.z = top + step; });
    }
}

}  // namespace tesselwick
