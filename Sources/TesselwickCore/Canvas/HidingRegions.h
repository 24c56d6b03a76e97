#pragma once

#include <unordered_set>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/ChangedItems.h"

namespace tesselwick {

// The regions that hide what lies in them (collapsed, or inside a collapsed
// one) as the changes so far left them. A change that collapses, opens or
// moves a region names the region, not its members: this tells which members
// it hid or showed, so that a change is followed without a walk over the board.
class HidingRegions {
public:
    // Learns the state of these regions anew.
    void reset(const BoardDocument& document, const IDSet& regions);
    void forget();
    bool isKnown() const { return known_; }
    // Follows a change to `changed`: the members of the changed regions that
    // began or stopped hiding them, whose hidden state changed unnamed.
    std::vector<UUID> follow(const BoardDocument& document, const IDSet& changed);
    // The same with the changed items already looked up.
    std::vector<UUID> follow(const BoardDocument& document, const std::vector<ChangedItem>& changed);

private:
    static bool hides(const BoardDocument& document, const UUID& id);
    static bool hides(const BoardDocument& document, const CanvasItem* item);
    // Notes the region's state; true when it changed.
    bool note(const UUID& id, bool hiding);

    bool known_ = false;
    std::unordered_set<UUID> hiding_;
};

}  // namespace tesselwick
