#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "Canvas/CanvasItem.h"

namespace tesselwick {

// The connectors attached to each item, as the changes so far left them, so
// that a change redraws the connectors at its items and no others.
class ConnectorEnds {
public:
    // Known and empty: the caller notes every connector next.
    void startOver();
    void forget();
    bool isKnown() const { return known_; }
    // Takes the item now under this id: a connector with both ends, or
    // nothing to keep (gone, another kind, an end missing).
    void note(const UUID& id, const CanvasItem* item);
    bool contains(const UUID& id) const { return ends_.count(id) > 0; }
    // The connectors among `ids` and the ones attached to them.
    IDSet touchedBy(const std::vector<UUID>& ids) const;

private:
    void drop(const UUID& connector);

    bool known_ = false;
    std::unordered_map<UUID, std::pair<UUID, UUID>> ends_;  // connector → from, to
    std::unordered_map<UUID, IDSet> byEnd_;
};

}  // namespace tesselwick
