/*
 * Remembers which regions hide their contents and reports the members affected when that flips.
 * reset seeds the set, note records a state and tells whether it differs, and follow walks the
 * descendants of flipped regions only. Since follow compares with the remembered state, reset has
 * to come before it, and again after forget.
 */
#include "Canvas/HidingRegions.h"

namespace tesselwick {

bool HidingRegions::hides(const BoardDocument& document, const UUID& id) { return hides(document, document.find(id)); }

bool HidingRegions::hides(const BoardDocument& document, const CanvasItem* item) {
    // A missing item hides nothing, so following a removed region drops it from the set.
    return item && item->kind == ItemKind::region && (item->isCollapsed || document.isHidden(item->id));
}

bool HidingRegions::note(const UUID& id, bool hiding) {
    return hiding ? hiding_.insert(id).second : hiding_.erase(id) > 0;
}

void HidingRegions::reset(const BoardDocument& document, const IDSet& regions) {
    hiding_.clear();
    for (const UUID& id : regions)
        if (hides(document, id)) hiding_.insert(id);
    known_ = true;
}

void HidingRegions::forget() {
    hiding_.clear();
    known_ = false;
}

std::vector<UUID> HidingRegions::follow(const BoardDocument& document, const IDSet& changed) {
    return follow(document, changedItems(document, changed));
}

std::vector<UUID> HidingRegions::follow(const BoardDocument& document, const std::vector<ChangedItem>& changed) {
    std::vector<UUID> members;
    for (const auto& [id, item] : changed) {
        if (!note(id, hides(document, item))) continue;
        for (const UUID& member : document.descendants(id)) {
            members.push_back(member);
            // Regions inside follow the outer one: their members are walked here already.
            note(member, hides(document, member));
        }
    }
    // A member can appear twice when a nested region is listed ahead of its outer one and both
    // flip.
    return members;
}

}  // namespace tesselwick
