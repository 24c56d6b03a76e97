#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/ChangedItems.h"
#include "Canvas/GroupTitleSpace.h"
#include "Canvas/SpatialIndex.h"

namespace tesselwick {

// What each watched group's title space was last measured from, so that a
// change to a few items names the few groups whose room it can alter instead
// of every group being measured again.
class TitleSpaceWatch {
public:
    // Forgets every group; what is recorded from now on is measured at `zoom`.
    void startOver(double zoom);
    void record(const CanvasItem& group, const GroupTitleSpace::Measurement& measurement, double zoom);
    void forget(const UUID& group);
    // Whether every recorded measurement was made at this zoom.
    bool isCurrentAt(double zoom) const { return !mixed_ && zoom_ == zoom; }
    // The watched groups whose room may differ once `items` changed: those
    // groups themselves, the groups inside them, the groups they limited and
    // the groups whose scans they now lie in. `items` are in ascending id
    // order, each with the item now under it, as changedItems gives them.
    IDSet touchedBy(const BoardDocument& document, const std::vector<ChangedItem>& items) const;
    // How many measurements were recorded in all.
    std::size_t recordedCount() const { return recorded_; }

private:
    struct Sources {
        std::optional<UUID> parent;
        std::vector<UUID> limiters;
    };
    static void link(std::unordered_map<UUID, IDSet>& table, const UUID& key, const UUID& group);
    static void unlink(std::unordered_map<UUID, IDSet>& table, const UUID& key, const UUID& group);
    static void addAll(const std::unordered_map<UUID, IDSet>& table, const UUID& key, IDSet& into);
    // Every id the tables are keyed by, ascending.
    std::vector<UUID> keys() const;
    // False when the frame lies clear of every scan recorded.
    bool mayMeetScans(const Rect& frame) const;

    std::unordered_map<UUID, Sources> watched_;
    std::unordered_map<UUID, IDSet> byParent_;
    std::unordered_map<UUID, IDSet> byLimiter_;
    // Scans reach 5000 points: large cells keep each one in a few of them.
    SpatialIndex firstScans_{4096};
    SpatialIndex secondScans_{4096};
    // Around every finite scan recorded since startOver: most items of a big
    // change lie clear of it and need no query.
    std::optional<Rect> scanBounds_;
    bool unboundedScan_ = false;
    std::optional<double> zoom_;
    bool mixed_ = false;
    std::size_t recorded_ = 0;
};

}  // namespace tesselwick
