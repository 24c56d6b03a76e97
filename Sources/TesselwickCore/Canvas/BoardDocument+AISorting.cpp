/*
 * Decides which file cards an AI layout may move and which regions it has to leave alone. The
 * answers come from walks up the parentID chain, each with a visited set, so a cycle of parents
 * ends the walk instead of looping forever; a missing item ends it too.
 */
#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

bool isRegion(const CanvasItem& item) { return item.kind == ItemKind::region; }

// A region AI layout must not take cards out of: a user-made group or row.
bool holdsCardsInPlace(const CanvasItem& item) {
    // An inbox does not hold its cards, even when it is user-made.
    return isRegion(item) && !item.isGenerated && item.role != RegionRole::inbox;
}

}  // namespace

bool BoardDocument::isExcludedFromAISorting(const UUID& id) const {
    IDSet visited;
    std::optional<UUID> current = id;
    while (current && visited.insert(*current).second) {
        const CanvasItem* item = find(*current);
        if (!item) return false;
        // An unset or false flag only lets the walk go on; it does not override a true further up.
        if (item->excludesAISorting.value_or(false)) return true;
        current = item->parentID;
    }
    return false;
}

std::optional<UUID> BoardDocument::selectedGroup(const UUID& containing, const IDSet& selection) const {
    const CanvasItem* item = find(containing);
    if (!item) return std::nullopt;
    // The walk starts at the parent, so the item itself is never the answer, and the nearest
    // selected region wins when nested ones are selected.
    IDSet visited{containing};
    std::optional<UUID> current = item->parentID;
    while (current && visited.insert(*current).second) {
        const CanvasItem* ancestor = find(*current);
        if (!ancestor) return std::nullopt;
        if (selection.contains(*current) && isRegion(*ancestor)) return current;
        current = ancestor->parentID;
    }
    return std::nullopt;
}

std::vector<UUID> BoardDocument::aiLayoutScope(const IDSet& selection) const {
    const auto isFileCard = [&](const UUID& id) {
        const CanvasItem* item = find(id);
        return item && item->kind == ItemKind::file;
    };
    std::vector<UUID> candidates;
    for (const UUID& id : selection)
        if (isFileCard(id)) candidates.push_back(id);
    // Decided before filtering: two selected files never widen to the board.
    if (candidates.size() < 2) {
        // Without this, a single selected file would be listed twice, as the loop below adds it
        // again.
        candidates.clear();
        for (const auto& [id, item] : items_)
            if (item.kind == ItemKind::file) candidates.push_back(id);
    }

    const auto belowUserRegion = [&](const UUID& id) {
        IDSet visited{id};
        // The candidates were found in the document just above, so this find is not null.
        std::optional<UUID> current = find(id)->parentID;
        while (current && visited.insert(*current).second) {
            const CanvasItem* ancestor = find(*current);
            if (!ancestor) return false;
            if (holdsCardsInPlace(*ancestor)) return true;
            current = ancestor->parentID;
        }
        return false;
    };
    std::vector<UUID> scope;
    // The filters may leave fewer than two cards, or none.
    for (const UUID& id : candidates)
        if (!isExcludedFromAISorting(id) && !belowUserRegion(id)) scope.push_back(id);
    return scope;
}

IDSet BoardDocument::aiFixedRegions() const {
    IDSet fixed;
    for (const auto& [id, item] : items_) {
        if (!isRegion(item) || item.role == RegionRole::inbox) continue;
        // The exclusion test walks upwards, so a generated region is also fixed when a region
        // above it is excluded.
        if (!item.isGenerated || isExcludedFromAISorting(id)) fixed.insert(id);
    }
    return fixed;
}

}  // namespace tesselwick
