/*
 * Remembers which parent, limiters and two scan rectangles each group's measurement depended on,
 * and answers which groups a set of changed items may affect. Recording fills reverse tables from
 * parent and limiter to group, plus one spatial index per scan; forgetting undoes exactly those
 * entries. A lookup joins the changed ids with the tables, then tests the changed frames against
 * the scans. startOver sets the zoom that later records are compared with.
 */
#include "Canvas/TitleSpaceWatch.h"

#include <algorithm>

namespace tesselwick {

void TitleSpaceWatch::link(std::unordered_map<UUID, IDSet>& table, const UUID& key, const UUID& group) {
    table[key].insert(group);
}

void TitleSpaceWatch::unlink(std::unordered_map<UUID, IDSet>& table, const UUID& key, const UUID& group) {
    auto found = table.find(key);
    if (found == table.end()) return;
    found->second.erase(group);
    // Empty sets go too, so keys() yields only ids that some watched group still depends on.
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
    scanBounds_.reset();
    unboundedScan_ = false;
    zoom_ = zoom;
    mixed_ = false;
}

void TitleSpaceWatch::record(const CanvasItem& group, const GroupTitleSpace::Measurement& measurement, double zoom) {
    ++recorded_;
    // One measurement at another zoom, or any before startOver has set one, makes isCurrentAt
    // false until the next startOver.
    if (zoom_ != zoom) mixed_ = true;
    // Recording a group again must first drop its old links, or its former parent and limiters
    // would go on naming it.
    forget(group.id);
    Sources& sources = watched_[group.id];
    sources.parent = group.parentID;
    sources.limiters = measurement.limiters;
    if (group.parentID) link(byParent_, *group.parentID, group.id);
    for (const UUID& limiter : sources.limiters) link(byLimiter_, limiter, group.id);
    firstScans_.insert(group.id, measurement.scans[0]);
    secondScans_.insert(group.id, measurement.scans[1]);
    // Bounds only ever grow here: a forgotten scan leaves them larger, never wrong.
    for (const Rect& scan : measurement.scans) {
        if (!scan.isFinite())
            unboundedScan_ = true;
        else
            scanBounds_ = scanBounds_ ? scanBounds_->united(scan) : scan;
    }
}

void TitleSpaceWatch::forget(const UUID& group) {
    auto found = watched_.find(group);
    if (found == watched_.end()) return;
    if (found->second.parent) unlink(byParent_, *found->second.parent, group);
    for (const UUID& limiter : found->second.limiters) unlink(byLimiter_, limiter, group);
    firstScans_.remove(group);
    secondScans_.remove(group);
    // Erased last, since the unlinking above reads the parent and limiters stored in this entry.
    watched_.erase(found);
}

std::vector<UUID> TitleSpaceWatch::keys() const {
    std::vector<UUID> keys;
    keys.reserve(watched_.size() + byParent_.size() + byLimiter_.size());
    for (const auto* table : {&byParent_, &byLimiter_})
        for (const auto& [key, groups] : *table) keys.push_back(key);
    for (const auto& [group, sources] : watched_) keys.push_back(group);
    std::sort(keys.begin(), keys.end());
    // An id can be a parent, a limiter and a watched group at once; it is kept once.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool TitleSpaceWatch::mayMeetScans(const Rect& frame) const {
    if (!frame.isFinite()) return false;  // a query finds nothing for it
    if (unboundedScan_) return true;
    if (!scanBounds_) return false;
    const Rect& bounds = *scanBounds_;
    // Touching edges count as a possible meeting: with bounds ending at x = 100, a frame starting
    // at 100 passes on to the exact query, one starting at 101 does not.
    return !(frame.maxX() < bounds.minX() || frame.minX() > bounds.maxX() || frame.maxY() < bounds.minY() ||
             frame.minY() > bounds.maxY());
}

IDSet TitleSpaceWatch::touchedBy(const BoardDocument& document, const std::vector<ChangedItem>& items) const {
    IDSet touched;
    if (watched_.empty()) return touched;
    // The few ids the tables know, walked beside the ascending changed ones.
    const std::vector<UUID> known = keys();
    auto key = known.begin();
    // `key` never steps back, so the items must ascend by id; one out of order could miss its
    // table entries.
    for (const auto& [id, item] : items) {
        while (key != known.end() && *key < id) ++key;
        if (key != known.end() && *key == id) {
            if (watched_.count(id)) touched.insert(id);
            // These links also cover an item that is now gone or has moved away: the groups it
            // limited when measured are still found by its id.
            addAll(byParent_, id, touched);
            addAll(byLimiter_, id, touched);
        }
        // An item that can limit a title now does so only from inside a scan.
        if (!item || !item->isSpatial() || !mayMeetScans(item->frame)) continue;
        std::vector<UUID> scanning;
        for (const SpatialIndex* scans : {&firstScans_, &secondScans_})
            for (const UUID& group : scans->query(item->frame))
                if (group != id) scanning.push_back(group);
        // Hidden items add no groups by their position; the document is asked only once a scan has
        // been hit.
        if (scanning.empty() || document.isHidden(id)) continue;
        touched.insert(scanning.begin(), scanning.end());
    }
    return touched;
}

}  // namespace tesselwick
