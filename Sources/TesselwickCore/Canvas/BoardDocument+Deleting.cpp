#include <map>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

// The nearest ancestor of `region` that is not deleted along with it; none
// means the top level. Deleting a region and its parent together must not
// leave the children pointing at a parent that is gone.
std::optional<UUID> survivingAncestor(const CanvasItem& region, const IDSet& deleted, const Transaction& transaction) {
    std::optional<UUID> heir = region.parentID;
    for (int step = 0; heir && deleted.contains(*heir); ++step) {
        const CanvasItem* ancestor = transaction.find(*heir);
        if (!ancestor || step == BoardDocument::kMaxNestingDepth) return std::nullopt;
        heir = ancestor->parentID;
    }
    return heir;
}

}  // namespace

void BoardDocument::deleteItems(const IDSet& ids, Transaction& transaction) const {
    // Heirs are worked out before anything is removed, while every deleted
    // ancestor can still be read through the transaction.
    std::map<UUID, std::optional<UUID>> heirs;
    for (const UUID& id : ids) {
        const CanvasItem* item = transaction.find(id);
        if (item && item->kind == ItemKind::region) heirs.emplace(id, survivingAncestor(*item, ids, transaction));
    }
    for (const auto& [regionID, heir] : heirs) {
        auto entry = childrenByParent_.find(regionID);
        if (entry == childrenByParent_.end()) continue;
        for (const UUID& child : entry->second) {
            if (ids.contains(child)) continue;
            // The children keep their frames and z.
            transaction.update(child, [&](CanvasItem& item) { item.parentID = heir; });
        }
    }
    for (const UUID& id : ids)
        if (transaction.find(id)) transaction.remove(id);
    // Only connectors of the given ids go; children handed on keep theirs.
    for (const UUID& id : connectors_) {
        const CanvasItem& item = items_.find(id)->second;
        if ((item.fromID && ids.contains(*item.fromID)) || (item.toID && ids.contains(*item.toID)))
            transaction.remove(id);
    }
}

}  // namespace tesselwick
