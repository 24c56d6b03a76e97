/*
 * Keeps undo and redo entries in two deques with the newest at the back. Recording an edit appends
 * it to the undo stack and empties the redo stack. Taking an entry only removes it, so the caller
 * files it on the other stack.
 */
#include "Canvas/UndoHistory.h"

#include <algorithm>
#include <utility>

namespace tesselwick {

std::optional<std::string> UndoHistory::undoName() const {
    if (undo_.empty()) return std::nullopt;
    return undo_.back().name;
}

std::optional<std::string> UndoHistory::redoName() const {
    if (redo_.empty()) return std::nullopt;
    return redo_.back().name;
}

void UndoHistory::push(const Edit& edit) {
    undo_.emplace_back(edit);
    redo_.clear();
}

void UndoHistory::push(const Edit& edit, std::size_t limit) {
    if (limit == 0) {
        undo_.clear();
        redo_.clear();
        return;
    }
    // With a limit of 2 and entries a, b, pushing c gives a, b, c, and then a goes from the front.
    push(edit);
    while (undo_.size() > limit) undo_.pop_front();
}

RecordedEdit UndoHistory::takeUndo() {
    RecordedEdit taken = std::move(undo_.back());
    undo_.pop_back();
    return taken;
}

RecordedEdit UndoHistory::takeRedo() {
    RecordedEdit taken = std::move(redo_.back());
    redo_.pop_back();
    return taken;
}

void UndoHistory::pin(const std::vector<CanvasItem>& before) {
    pin(undo_, before);
    pin(redo_, before);
}

void UndoHistory::pinRedo(const std::vector<CanvasItem>& before) { pin(redo_, before); }

void UndoHistory::pin(std::deque<RecordedEdit>& stack, const std::vector<CanvasItem>& before) {
    std::vector<const CanvasItem*> open;
    open.reserve(before.size());
    for (const CanvasItem& state : before) open.push_back(&state);
    // Newest first, so a state meets the nearest entries before older ones; the walk ends once no
    // state is left open.
    for (auto recorded = stack.rbegin(); recorded != stack.rend() && !open.empty(); ++recorded)
        recorded->pin(open);
}

void UndoHistory::forget(const IDSet& ids) {
    // The test itself strikes the ids from each entry it visits.
    for (auto* stack : {&undo_, &redo_})
        std::erase_if(*stack, [&ids](RecordedEdit& recorded) { return recorded.forget(ids); });
}

}  // namespace tesselwick
