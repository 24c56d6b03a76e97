#include "Canvas/TitleSpaceWatch.h"

namespace tesselwick {

void TitleSpaceWatch::link(std::unordered_map<UUID, IDSet>& table, const UUID& key, const UUID& group) {
    table[key].insert(group);
}

void TitleSpaceWatch::unlink(std::unordered_map<UUID, IDSet>& table, const UUID& key, const UUID& group) {
    auto found = table.find(key);
    if (found == table.end()) return;
    found->second.erase(group);
    if (found->second.empty()) table.erase(found);
}

void TitleSpaceWatch::addAll(const std::unordered_map<UUID, IDSet>& table, const UUID& key, IDSet& into) {
    if (auto found = table.find(key); found != table.end()) into.insert(found->second.begin(), found->second.end());
}

void TitleSpaceWatch::startOver(double zoom) {
    watched_.clear();
    byParent_.clear();
    byLimiter_.clear();
    firstScans_.removeAll();
    secondScans_.removeAll();
    zoom_ = zoom;
    mixed_ = false;
}

void TitleSpaceWatch::record(const CanvasItem& group, const GroupTitleSpace::Measurement& measurement, double zoom) {
    ++recorded_;
    if (zoom_ != zoom) mixed_ = true;
    forget(group.id);
    Sources& sources = watched_[group.id];
    sources.parent = group.parentID;
    sources.limiters = measurement.limiters;
    if (group.parentID) link(byParent_, *group.parentID, group.id);
    for (const UUID& limiter : sources.limiters) link(byLimiter_, limiter, group.id);
    firstScans_.insert(group.id, measurement.scans[0]);
    secondScans_.insert(group.id, measurement.scans[1]);
}

void TitleSpaceWatch::forget(const UUID& group) {
    auto found = watched_.find(group);
    if (found == watched_.end()) return;
    if (found->second.parent) unlink(byParent_, *found->second.parent, group);
    for (const UUID& limiter : found->second.limiters) unlink(byLimiter_, limiter, group);
    firstScans_.remove(group);
    secondScans_.remove(group);
    watched_.erase(found);
}

IDSet TitleSpaceWatch::touchedBy(const BoardDocument& document, const std::vector<UUID>& items) const {
    IDSet touched;
    for (const UUID& id : items) {
        if (watched_.count(id)) touched.insert(id);
        addAll(byParent_, id, touched);
        addAll(byLimiter_, id, touched);
        // An item that can limit a title now does so only from inside a scan.
        // Its frame comes from the index: the item is looked up only when it lies in one.
        std::optional<Rect> frame = document.index().frame(id);
        if (!frame) continue;
        std::vector<UUID> scanning;
        for (const SpatialIndex* scans : {&firstScans_, &secondScans_})
            for (const UUID& group : scans->query(*frame))
                if (group != id) scanning.push_back(group);
        if (scanning.empty()) continue;
        const CanvasItem* item = document.find(id);
        if (!item || !item->isSpatial() || document.isHidden(id)) continue;
        touched.insert(scanning.begin(), scanning.end());
    }
    return touched;
}

}  // namespace tesselwick
