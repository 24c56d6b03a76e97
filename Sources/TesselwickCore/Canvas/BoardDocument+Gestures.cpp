/*
 * Folds the many small changes of a gesture into one recorded edit. beginGesture copies the items,
 * live applies each change at once, and endGesture records the net difference between the copy and
 * the touched items. cancelGesture uses the same comparison to put the copied state back. Without
 * an open gesture, ending gives an empty edit and cancelling does nothing.
 */
#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

const CanvasItem* lookUp(const ItemMap& items, const UUID& id) {
    auto found = items.find(id);
    return found == items.end() ? nullptr : &found->second;
}

// Two missing items are equal, but a missing and a present one differ, so additions and removals
// are noticed.
bool sameState(const CanvasItem* a, const CanvasItem* b) { return a && b ? *a == *b : a == b; }

}  // namespace

void BoardDocument::beginGesture() {
    gestureBase_ = items_;
    gestureTouched_.clear();
}

void BoardDocument::live(const EditBody& body) {
    Transaction transaction(items_, &itemsByID_);
    body(transaction);
    Edit edit = std::move(transaction).makeEdit("");
    if (!edit.isEmpty()) apply(edit);
}

Edit BoardDocument::endGesture(std::string name) {
    Edit edit(std::move(name));
    if (!gestureBase_) return edit;
    for (const UUID& id : gestureTouched_) {
        const CanvasItem* before = lookUp(*gestureBase_, id);
        const CanvasItem* after = find(id);
        if (sameState(before, after)) continue;
        edit.add(id, before, after);
    }
    gestureBase_.reset();
    gestureTouched_.clear();
    record(edit);
    return edit;
}

void BoardDocument::cancelGesture() {
    if (!gestureBase_) return;
    Edit restore;
    for (const UUID& id : gestureTouched_) {
        const CanvasItem* current = find(id);
        const CanvasItem* base = lookUp(*gestureBase_, id);
        if (sameState(current, base)) continue;
        restore.add(id, current, base);
    }
    // Closed before applying, so the restoring edit does not count as a step.
    gestureBase_.reset();
    gestureTouched_.clear();
    if (restore.size() > 0) apply(restore);
}

}  // namespace tesselwick
