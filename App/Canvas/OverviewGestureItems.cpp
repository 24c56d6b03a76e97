/*
 * Tracks the items to leave out of the shown overview bitmap, as a map from item id to the token
 * given with its last change. add() records a step's items and spreads to those the bitmap drew
 * overlapping them, holes() looks up their places in the frames the last shown() handed over, and
 * shown() drops entries the new bitmap has caught up with. Until shown() supplies frames, nothing
 * spreads and there are no holes.
 */
#include "Canvas/OverviewGestureItems.h"

#include <algorithm>

namespace tesselwick {

namespace {

bool inBitmap(const CanvasItem& item) { return traits(item.kind).inOverviewBitmap; }

}  // namespace

bool OverviewGestureItems::shown(std::shared_ptr<const Frames> frames, std::uint64_t token) {
    frames_ = std::move(frames);
    std::size_t before = touched_.size();
    // A change made after request 5 is stored with 5, and bitmap 5 lacks it. So shown(5) drops 4
    // and keeps 5, and changedSince(5) counts it.
    std::erase_if(touched_, [token](const auto& entry) { return entry.second < token; });
    return touched_.size() != before;
}

bool OverviewGestureItems::add(const IDSet& ids, std::uint64_t token, const BoardDocument& document,
                               std::size_t limit) {
    std::vector<UUID> added;
    for (const UUID& id : ids)
        if (const CanvasItem* item = document.find(id); item && inBitmap(*item)) added.push_back(id);
    // Tested before touched_ is written, so a refusal leaves the map as it was.
    if (touched_.size() + added.size() > limit) return false;
    std::vector<UUID> fresh;
    // An id already held takes the new token but does not start the spread again.
    for (const UUID& id : added)
        if (touched_.insert_or_assign(id, token).second) fresh.push_back(id);
    // Each item newly left out uncovers its place in the bitmap: whatever the
    // bitmap drew overlapping it is left out and drawn as a layer too.
    while (!fresh.empty()) {
        UUID id = fresh.back();
        fresh.pop_back();
        const Rect* place = shownFrame(id);
        if (!place) continue;
        for (const UUID& other : document.index().query(*place)) {
            // Passing over held items means each one enters the stack at most once, so the loop
            // ends even when items overlap in a ring.
            if (touched_.count(other)) continue;
            const Rect* drawn = shownFrame(other);
            if (!drawn || !drawn->intersects(*place)) continue;
            touched_.emplace(other, token);
            fresh.push_back(other);
        }
    }
    return true;
}

bool OverviewGestureItems::changedSince(std::uint64_t token) const {
    return std::any_of(touched_.begin(), touched_.end(), [token](const auto& entry) { return entry.second >= token; });
}

std::vector<UUID> OverviewGestureItems::ids() const {
    std::vector<UUID> result;
    result.reserve(touched_.size());
    for (const auto& [id, token] : touched_) result.push_back(id);
    return result;
}

std::vector<Rect> OverviewGestureItems::holes() const {
    std::vector<Rect> result;
    for (const auto& [id, token] : touched_)
        if (const Rect* frame = shownFrame(id)) result.push_back(*frame);
    return result;
}

std::optional<Rect> OverviewGestureItems::drawnFrame(const UUID& id) const {
    const Rect* frame = shownFrame(id);
    return frame ? std::optional(*frame) : std::nullopt;
}

void OverviewGestureItems::forget(const std::vector<UUID>& ids) {
    for (const UUID& id : ids) touched_.erase(id);
}

const Rect* OverviewGestureItems::shownFrame(const UUID& id) const {
    if (!frames_) return nullptr;
    // The binary search needs the frames sorted by id, which whoever calls shown() must see to.
    auto found = std::lower_bound(frames_->begin(), frames_->end(), id,
                                  [](const std::pair<UUID, Rect>& entry, const UUID& key) { return entry.first < key; });
    return found != frames_->end() && found->first == id ? &found->second : nullptr;
}

}  // namespace tesselwick
