#include "Canvas/UndoHistory.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tesselwick {

std::optional<std::string> UndoHistory::undoName() const {
    if (undo_.empty()) return std::nullopt;
    return undo_.back().name;
}

std::optional<std::string> UndoHistory::redoName() const {
    if (redo_.empty()) return std::nullopt;
    return redo_.back().name;
}

void UndoHistory::push(const Edit& edit, const std::vector<bool>* moves) {
    undo_.push_back(recorded(edit, moves));
    redo_.clear();
}

void UndoHistory::push(const Edit& edit, std::size_t limit, const std::vector<bool>* moves) {
    if (limit == 0) {
        undo_.clear();
        redo_.clear();
        return;
    }
    push(edit, moves);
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

void UndoHistory::forget(const IDSet& ids) {
    for (auto* stack : {&undo_, &redo_})
        std::erase_if(*stack, [&ids](RecordedEdit& recorded) { return recorded.forget(ids); });
}

RecordedEdit UndoHistory::recorded(const Edit& edit, const std::vector<bool>* movesFound) {
    std::vector<bool> compared;
    if (!movesFound || movesFound->size() != edit.changes.size()) {
        compared.reserve(edit.changes.size());
        for (const auto& entry : edit.changes) compared.push_back(RecordedEdit::isMove(entry.second));
        movesFound = &compared;
    }
    const std::vector<bool>& isMove = *movesFound;
    // Sized exactly: the lists live as long as the entry.
    const auto moveCount = static_cast<std::size_t>(std::count(isMove.begin(), isMove.end(), true));
    std::vector<RecordedEdit::Move> moves;
    moves.reserve(moveCount);
    RecordedEdit::Changes changes;
    changes.reserve(edit.changes.size() - moveCount);
    auto move = isMove.begin();
    for (const auto& [id, change] : edit.changes) {
        if (*move++)
            moves.push_back({id, change.before->frame.origin, change.after->frame.origin, shared(id, *change.before)});
        else
            changes.emplace_back(id, change);
    }
    if (shared_.size() >= sweepAt_) sweepShared();
    return RecordedEdit(edit.name, std::move(moves), std::move(changes));
}

std::shared_ptr<const CanvasItem> UndoHistory::shared(const UUID& id, const CanvasItem& item) {
    std::weak_ptr<const CanvasItem>& entry = shared_[id];
    std::shared_ptr<const CanvasItem> kept = entry.lock();
    if (kept && RecordedEdit::sameApartFromOrigin(*kept, item)) return kept;
    // Made apart from its control block, so the item's memory goes with its last record.
    kept = std::shared_ptr<const CanvasItem>(new CanvasItem(item));
    entry = kept;
    return kept;
}

// Entries whose copy every record has let go of are dropped now and then,
// so the table follows the history rather than every item ever moved.
void UndoHistory::sweepShared() {
    std::erase_if(shared_, [](const auto& entry) { return entry.second.expired(); });
    sweepAt_ = std::max<std::size_t>(1024, shared_.size() * 2);
}

}  // namespace tesselwick
