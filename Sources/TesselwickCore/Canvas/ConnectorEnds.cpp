/*
 * Keeps two maps in step: each connector's two ends, and for each end the connectors attached to
 * it. A change first notes the item now under an id, replacing what was recorded, and touchedBy
 * then answers from both maps.
 */
#include "Canvas/ConnectorEnds.h"

namespace tesselwick {

void ConnectorEnds::startOver() {
    ends_.clear();
    byEnd_.clear();
    known_ = true;
}

void ConnectorEnds::forget() {
    startOver();
    known_ = false;
}

void ConnectorEnds::drop(const UUID& connector) {
    auto found = ends_.find(connector);
    if (found == ends_.end()) return;
    for (const UUID& end : {found->second.first, found->second.second}) {
        auto attached = byEnd_.find(end);
        if (attached == byEnd_.end()) continue;
        attached->second.erase(connector);
        // Empty sets are removed, so byEnd_ has keys only for items with a connector. When both
        // ends are the same item, the second pass may find the entry already gone.
        if (attached->second.empty()) byEnd_.erase(attached);
    }
    ends_.erase(found);
}

void ConnectorEnds::note(const UUID& id, const CanvasItem* item) {
    // Most boards have no connectors, and a big change names thousands of ids.
    if (!ends_.empty()) drop(id);
    if (!item || item->kind != ItemKind::connector || !item->fromID || !item->toID) return;
    ends_.emplace(id, std::make_pair(*item->fromID, *item->toID));
    byEnd_[*item->fromID].insert(id);
    byEnd_[*item->toID].insert(id);
}

IDSet ConnectorEnds::touchedBy(const std::vector<UUID>& ids) const {
    IDSet touched;
    if (ends_.empty()) return touched;
    for (const UUID& id : ids) {
        if (ends_.count(id)) touched.insert(id);
        if (auto found = byEnd_.find(id); found != byEnd_.end())
            touched.insert(found->second.begin(), found->second.end());
    }
    return touched;
}

}  // namespace tesselwick
