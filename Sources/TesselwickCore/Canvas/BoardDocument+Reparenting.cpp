#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

std::optional<UUID> idOf(const CanvasItem* item) {
    return item ? std::optional<UUID>(item->id) : std::nullopt;
}

}  // namespace

void BoardDocument::reparent(const IDSet& ids, Transaction& transaction) const {
    IDSet gridsToRepack;
    IDSet groupsToRestack;
    for (const UUID& id : topLevel(ids)) {
        const CanvasItem* moved = transaction.find(id);
        if (!moved || !moved->isSpatial()) continue;
        if (moved->role == RegionRole::row) {
            // A row stays in its group; the group closes up around it.
            if (moved->parentID) groupsToRestack.insert(*moved->parentID);
            continue;
        }
        // Drop targets come from the committed board: a region made earlier in
        // this transaction is never one, and the item never lands in itself.
        const Point centre = moved->frame.center();
        const std::optional<CanvasItem> under = region(centre, {id});
        const CanvasItem* target = under ? find(under->id) : nullptr;
        if (target && (isRowsGroup(target->id) || target->role == RegionRole::row)) {
            if (fitsGrid(*moved)) {
                const std::optional<UUID> row = gridTarget(centre, {id});
                target = row ? find(*row) : nullptr;
                if (target) gridsToRepack.insert(target->id);
            } else {
                // Nothing but grid cards enters a rows group: it lands beside the group.
                const CanvasItem* group =
                    target->role == RegionRole::row ? (target->parentID ? find(*target->parentID) : nullptr) : target;
                target = group && group->parentID ? find(*group->parentID) : nullptr;
            }
        }
        std::optional<UUID> parent = idOf(target);
        if (target && moved->kind == ItemKind::region && !target->frame.contains(moved->frame)) parent.reset();
        if (parent != moved->parentID) transaction.update(id, [&](CanvasItem& item) { item.parentID = parent; });
    }
    for (const UUID& grid : gridsToRepack) repackGrid(grid, cardOrder(grid, transaction), {}, transaction);
    for (const UUID& group : groupsToRestack) restackRows(group, std::nullopt, transaction);
}

}  // namespace tesselwick
