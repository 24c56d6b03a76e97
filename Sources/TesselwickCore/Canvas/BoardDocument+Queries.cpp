/*
 * Answers questions about the committed board without changing its items: who contains whom, what
 * is hidden, what lies under a point, how far the content reaches and how high it stacks. Point
 * queries run through one funnel: the spatial index proposes ids, hidden items and near misses are
 * dropped, and the rest reach the pickers in id order. Containment is read from the child lists
 * going down and from each item's parent going up. Bounds and top z are remembered between calls,
 * so edits elsewhere must keep or drop those values.
 */
#include "Canvas/BoardDocument.h"

#include <algorithm>
#include <cmath>

#include "Canvas/ItemKindTraits.h"

namespace tesselwick {

std::vector<CanvasItem> BoardDocument::children(const UUID& id) const {
    std::vector<CanvasItem> result;
    auto entry = childrenByParent_.find(id);
    if (entry == childrenByParent_.end()) return result;
    for (const UUID& child : entry->second)
        if (const CanvasItem* item = find(child)) result.push_back(*item);
    return result;
}

// Walks with an explicit stack, so a parent comes before its own children and siblings come out in
// reverse. If `id` holds B and C, pushed in that order, the result is C, everything inside C, then
// B.
std::vector<UUID> BoardDocument::descendants(const UUID& id) const {
    std::vector<UUID> result;
    // A damaged board may hold a parent cycle; each id is listed once at most
    // and `id` never, so the walk always ends.
    IDSet seen{id};
    std::vector<UUID> stack;
    auto pushChildren = [&](const UUID& parent) {
        auto entry = childrenByParent_.find(parent);
        if (entry == childrenByParent_.end()) return;
        for (const UUID& child : entry->second)
            if (seen.insert(child).second) stack.push_back(child);
    };
    pushChildren(id);
    while (!stack.empty()) {
        UUID next = stack.back();
        stack.pop_back();
        result.push_back(next);
        pushChildren(next);
    }
    return result;
}

// Only ancestors count: a collapsed region is not hidden by its own state. A missing ancestor ends
// the walk with false.
bool BoardDocument::isHidden(const UUID& id) const {
    if (collapsedItems_ == 0) return false;  // nothing to hide in: no look-ups
    const CanvasItem* item = find(id);
    if (!item || !item->parentID) return false;
    std::optional<UUID> parent = item->parentID;
    // Bounded, so a parent cycle cannot loop.
    for (int step = 0; step < kMaxNestingDepth && parent; ++step) {
        const CanvasItem* ancestor = find(*parent);
        if (!ancestor) return false;
        if (ancestor->isCollapsed) return true;
        parent = ancestor->parentID;
    }
    return false;
}

// Counts parent links up to kMaxNestingDepth. A card in a row of a top-level group gives 2: one
// for the row, one for the group. An unknown id gives 0, while a parent id that finds no item
// still counts as 1.
int BoardDocument::depth(const UUID& id) const {
    const CanvasItem* item = find(id);
    if (!item || !item->parentID) return 0;
    int count = 1;
    const CanvasItem* ancestor = find(*item->parentID);
    while (count < kMaxNestingDepth && ancestor && ancestor->parentID) {
        ++count;
        ancestor = find(*ancestor->parentID);
    }
    return count;
}

// Frames are not tested against `rect` again, so a caller that needs full containment checks it
// itself, as createRegion does.
std::vector<CanvasItem> BoardDocument::visibleItems(const Rect& rect) const {
    std::vector<CanvasItem> result;
    for (const UUID& id : index_.query(rect)) {
        const CanvasItem* item = find(id);
        if (item && !isHidden(id)) result.push_back(*item);
    }
    return result;
}

// Hands out borrowed pointers, not copies; hitTest and region copy their winner before returning
// it.
std::vector<const CanvasItem*> BoardDocument::visibleCandidatesAt(Point point) const {
    std::vector<const CanvasItem*> result;
    for (const UUID& id : index_.query(point)) {
        const CanvasItem* item = find(id);
        if (item && !isHidden(id) && item->frame.contains(point)) result.push_back(item);
    }
    // The index reports in no particular order; ties in hitTest go to the
    // lowest id, whatever the history of edits.
    std::sort(result.begin(), result.end(), [](const CanvasItem* a, const CanvasItem* b) { return a->id < b->id; });
    return result;
}

std::optional<CanvasItem> BoardDocument::hitTest(Point point) const {
    const CanvasItem* best = itemAt(point);
    if (!best) return std::nullopt;
    return *best;
}

// Kinds that lie under their contents lose to other kinds whatever the z: one at z 50 gives way to
// a card at z 3. Between two such kinds the deeper wins, and between two others the higher z. The
// comparisons are strict, so the earlier candidate keeps a tie.
const CanvasItem* BoardDocument::itemAt(Point point) const {
    const CanvasItem* best = nullptr;
    for (const CanvasItem* candidate : visibleCandidatesAt(point)) {
        if (!best) {
            best = candidate;
        } else if (traits(candidate->kind).liesUnderContents) {
            if (traits(best->kind).liesUnderContents && depth(best->id) < depth(candidate->id)) best = candidate;
        } else if (traits(best->kind).liesUnderContents || best->z < candidate->z) {
            best = candidate;
        }
    }
    return best;
}

std::optional<CanvasItem> BoardDocument::region(Point point, const IDSet& excluding) const {
    IDSet excluded = excluding;
    // Whatever sits inside an excluded item is excluded too, otherwise a dragged region could be
    // dropped into its own inner region.
    for (const UUID& id : excluding)
        for (const UUID& inner : descendants(id)) excluded.insert(inner);
    const CanvasItem* best = nullptr;
    int bestDepth = 0;
    for (const CanvasItem* candidate : visibleCandidatesAt(point)) {
        if (candidate->kind != ItemKind::region || candidate->isCollapsed || excluded.contains(candidate->id))
            continue;
        int candidateDepth = depth(candidate->id);
        if (!best || candidateDepth > bestDepth) {
            best = candidate;
            bestDepth = candidateDepth;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::optional<Rect> BoardDocument::contentBounds() const {
    // Two optionals are nested here: the outer one says the bounds are known, the inner one is
    // empty for a board without spatial content.
    if (knownBounds_) return knownBounds_->rect;
    std::optional<Rect> bounds;
    // With nothing collapsed nothing is hidden, and the walk skips the look-ups up the parents.
    const bool mayHide = collapsedItems_ > 0;
    bool exact = true;
    for (const auto& [id, item] : items_) {
        if (!item.isSpatial() || (mayHide && isHidden(id))) continue;
        bounds = bounds ? bounds->united(item.frame) : item.frame.standardized();
        exact = exact && hasExactEdges(item.frame);
    }
    // Remembered only when growing the rectangle frame by frame gives the same result as a fresh
    // walk. With something collapsed, the answer also depends on what is hidden.
    if (exact && !mayHide) knownBounds_ = KnownBounds{bounds};
    return bounds;
}

// Tells whether the remembered bounds survive a change to one item, widening them for a new frame.
// knownBounds_ must hold a value when a new spatial item arrives, as it is dereferenced unchecked.
bool BoardDocument::keepsKnownBounds(bool present, const std::optional<CanvasItem>& after) {
    if (present) return false;  // a frame that moves or leaves may have set an edge
    if (!after || !after->isSpatial()) return true;
    if (!hasExactEdges(after->frame)) return false;
    std::optional<Rect>& rect = knownBounds_->rect;
    rect = rect ? rect->united(after->frame) : after->frame.standardized();
    return true;
}

bool BoardDocument::hasExactEdges(const Rect& frame) {
    // A negative zero is left out too: min and max pass on whichever zero came first.
    auto exact = [](double value) {
        // Below 2^40 in steps of 1/1024, a value needs at most 50 bits, so origin plus size still
        // fits a double's 53 without rounding. 0.5 passes, as 512 is whole; 0.1 fails, as 102.4 is
        // not. NaN and infinity fail the limit test.
        constexpr double kLimit = 0x1p40;
        constexpr double kSteps = 1024;
        return std::fabs(value) < kLimit && value * kSteps == std::trunc(value * kSteps) &&
               !(value == 0 && std::signbit(value));
    };
    return exact(frame.origin.x) && exact(frame.origin.y) && exact(frame.size.width) && exact(frame.size.height);
}

double BoardDocument::maxZ() const {
    if (topZ_) return *topZ_;
    if (items_.empty()) return 0;
    // Starts from a real item, not from 0, so a board with z values -5 and -2 answers -2.
    double highest = items_.begin()->second.z;
    for (const auto& [id, item] : items_)
        if (item.z > highest) highest = item.z;
    topZ_ = highest;
    return highest;
}

}  // namespace tesselwick
