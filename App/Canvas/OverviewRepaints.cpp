/*
 * Records what gesture steps drew over the standing bitmap: patches, the item frames those patches
 * show, and at most one carried piece. Patches and frames hold the token of the request they were
 * drawn after, and an ended piece holds the token of the bitmap that takes over from it. When a
 * bitmap arrives, shown() compares these tokens with its own and drops what it already contains. A
 * new patch goes through absorbMeeting() first, for the area to draw, and then addPatch().
 */
#include "Canvas/OverviewRepaints.h"

#include <algorithm>
#include <cmath>

namespace tesselwick {

namespace {

// A binary search, so `frames` must be sorted by id. The pointer leads into the vector and lasts
// only as long as that vector is unchanged.
const Rect* frameIn(const OverviewRepaints::Frames& frames, const UUID& id) {
    auto found = std::lower_bound(frames.begin(), frames.end(), id,
                                  [](const std::pair<UUID, Rect>& entry, const UUID& key) { return entry.first < key; });
    return found != frames.end() && found->first == id ? &found->second : nullptr;
}

bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

}  // namespace

bool OverviewRepaints::changedSince(std::uint64_t token) const {
    if (piece_ && !piece_->until) return true;
    // Equality counts as changed: a patch drawn after request 4 carries token 4, so
    // changedSince(4) is true and changedSince(5) is false.
    return std::any_of(patches_.begin(), patches_.end(), [token](const Drawn& d) { return d.token >= token; });
}

bool OverviewRepaints::inPiece(const UUID& id) const { return piece_ && frameIn(piece_->frames, id); }

std::optional<Size> OverviewRepaints::pieceOffset(const BoardDocument& document) const {
    if (!piece_ || piece_->frames.empty()) return std::nullopt;
    // One item stands for all: drawn at x 100 and now at x 130, it gives a width of 30. If it has
    // left the document there is no offset.
    const auto& [id, frame] = piece_->frames.front();
    const CanvasItem* item = document.find(id);
    if (!item) return std::nullopt;
    return Size{item->frame.origin.x - frame.origin.x, item->frame.origin.y - frame.origin.y};
}

bool OverviewRepaints::pieceCarries(const IDSet& ids, const BoardDocument& document) const {
    std::optional<Size> offset = pieceOffset(document);
    if (!offset) return false;
    for (const UUID& id : ids) {
        const Rect* drawn = frameIn(piece_->frames, id);
        // Ids outside the piece are passed over, so a set with none of its items still returns
        // true.
        if (!drawn) continue;
        const CanvasItem* item = document.find(id);
        if (!item || document.isHidden(id)) return false;
        const Rect& now = item->frame;
        if (!near(now.origin.x, drawn->origin.x + offset->width) ||
            !near(now.origin.y, drawn->origin.y + offset->height) || !near(now.size.width, drawn->size.width) ||
            !near(now.size.height, drawn->size.height))
            return false;
    }
    return true;
}

std::optional<Rect> OverviewRepaints::patchedFrame(const UUID& id) const {
    auto found = patched_.find(id);
    if (found == patched_.end()) return std::nullopt;
    return found->second.frame;
}

// Removes each patch it absorbs, so the caller has to draw the whole returned area. With patches
// spanning x 20–30 and 5–25, an area of 0–10 first grows to 0–25 and then to 0–30. The scan
// restarts after each erase because the iterator is no longer valid.
Rect OverviewRepaints::absorbMeeting(Rect area) {
    // Absorbing one may make the area meet another.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = patches_.begin(); it != patches_.end(); ++it) {
            if (!it->patch.area.intersects(area)) continue;
            area = area.united(it->patch.area);
            patches_.erase(it);
            grew = true;
            break;
        }
    }
    return area;
}

void OverviewRepaints::addPatch(OverviewLayer::Patch patch, const Frames& drawn, std::uint64_t token) {
    // Frames touching the area go first; otherwise an item that has moved away would keep its old
    // place here.
    std::erase_if(patched_, [&patch](const auto& entry) { return entry.second.frame.intersects(patch.area); });
    for (const auto& [id, frame] : drawn) patched_[id] = {frame, token};
    patches_.push_back({std::move(patch), token});
}

std::vector<OverviewLayer::Patch> OverviewRepaints::patches() const {
    std::vector<OverviewLayer::Patch> result;
    result.reserve(patches_.size());
    for (const Drawn& d : patches_) result.push_back(d.patch);
    return result;
}

bool OverviewRepaints::shown(std::uint64_t token) {
    bool went = false;
    // The piece goes with the very bitmap named in `until`, while a patch with that same token
    // stays, since it was drawn after the request.
    if (piece_ && piece_->until && token >= *piece_->until) {
        piece_.reset();
        went = true;
    }
    std::size_t before = patches_.size();
    std::erase_if(patches_, [token](const Drawn& d) { return d.token < token; });
    std::erase_if(patched_, [token](const auto& entry) { return entry.second.token < token; });
    return went || patches_.size() != before;
}

}  // namespace tesselwick
