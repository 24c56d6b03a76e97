/*
 * Keeps the playing transitions by group, together with two sets that tell which groups and cards
 * they draw. The sets must follow the map: start adds to them and finish takes the same ids out
 * again. When a transition replaces another, releaseCards has to run before start, while the
 * earlier one is still in the map.
 */
#include "Canvas/BallTransitions.h"

namespace tesselwick {

std::vector<GroupLook> BallTransitions::takeLooks() {
    std::vector<GroupLook> looks = std::move(looks_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    looks_.clear();
    return looks;
}

std::shared_ptr<BallTransition> BallTransitions::find(const UUID& group) const {
    auto found = playing_.find(group);
    return found == playing_.end() ? nullptr : found->second;
}

std::vector<UUID> BallTransitions::releaseCards(const UUID& group, const std::vector<UUID>& stillHidden) {
    auto running = playing_.find(group);
    if (running == playing_.end()) return {};
    const IDSet kept(stillHidden.begin(), stillHidden.end());
    std::vector<UUID> released;
    for (const UUID& card : running->second->hiddenCards) {
        if (kept.count(card)) continue;
        cardsInFlight_.erase(card);
        released.push_back(card);
    }
    return released;
}

void BallTransitions::start(const std::shared_ptr<BallTransition>& transition) {
    playing_[transition->regionID] = transition;
    regionsInFlight_.insert(transition->regionID);
    // This only adds: cards of a replaced transition stay in flight unless releaseCards dropped
    // them.
    cardsInFlight_.insert(transition->hiddenCards.begin(), transition->hiddenCards.end());
}

std::shared_ptr<BallTransition> BallTransitions::finish(const UUID& group) {
    auto found = playing_.find(group);
    if (found == playing_.end()) return nullptr;
    std::shared_ptr<BallTransition> transition = std::move(found->second);
    playing_.erase(found);
    regionsInFlight_.erase(group);
    for (const UUID& card : transition->hiddenCards) cardsInFlight_.erase(card);
    return transition;
}

}  // namespace tesselwick
