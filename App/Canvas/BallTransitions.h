#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Canvas/Balls/BallTransition.h"
#include "Canvas/CanvasItem.h"
#include "Canvas/GroupLook.h"

namespace tesselwick {

// The ball transitions that play, by group, with the groups and member cards
// in flight (drawn by a transition in place of their layers), and the looks
// recorded before the next collapse or expand.
class BallTransitions {
public:
    // Keeps the looks recorded before a collapse or expand, in place of earlier ones.
    void record(std::vector<GroupLook> looks) { looks_ = std::move(looks); }
    // The recorded looks, which are forgotten.
    std::vector<GroupLook> takeLooks();
    const std::vector<GroupLook>& pendingLooks() const { return looks_; }

    // The group's transition, or null.
    std::shared_ptr<BallTransition> find(const UUID& group) const;
    // Ahead of a transition that replaces the group's: the cards it hides that
    // `stillHidden` leaves out, which are no longer in flight.
    std::vector<UUID> releaseCards(const UUID& group, const std::vector<UUID>& stillHidden);
    // Plays `transition` for its group in place of any earlier one; its group
    // and hidden cards are in flight.
    void start(const std::shared_ptr<BallTransition>& transition);
    // Takes the group's transition out with what it hid; null when none plays.
    std::shared_ptr<BallTransition> finish(const UUID& group);

    // Whether a transition draws the item in place of its layer.
    bool inFlight(const UUID& id) const { return regionsInFlight_.count(id) || cardsInFlight_.count(id); }
    bool cardInFlight(const UUID& id) const { return cardsInFlight_.count(id) > 0; }

    const std::map<UUID, std::shared_ptr<BallTransition>>& playing() const { return playing_; }
    const IDSet& regionsInFlight() const { return regionsInFlight_; }
    const IDSet& cardsInFlight() const { return cardsInFlight_; }

private:
    std::vector<GroupLook> looks_;
    std::map<UUID, std::shared_ptr<BallTransition>> playing_;
    IDSet regionsInFlight_;
    IDSet cardsInFlight_;
};

}  // namespace tesselwick
