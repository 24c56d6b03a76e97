#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Canvas/Edit.h"
#include "Canvas/RecordedEdit.h"

namespace tesselwick {

// The undo and redo stacks of a board, oldest first. An edit goes in as a
// RecordedEdit, so an edit that moves a whole group costs about its ids and
// origins rather than two copies of every card in it.
class UndoHistory {
public:
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::optional<std::string> undoName() const;
    std::optional<std::string> redoName() const;
    const RecordedEdit* newestUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }

    // Appends an applied edit to the undo stack and empties the redo stack.
    // `moves`, when given, says for each change in order whether it only
    // moves its item, as Transaction::makeEdit found; else that is compared here.
    void push(const Edit& edit, const std::vector<bool>* moves = nullptr);
    // The same, then drops the oldest undo entries until at most `limit`
    // remain; with a limit of 0 the edit is not recorded at all.
    void push(const Edit& edit, std::size_t limit, const std::vector<bool>* moves = nullptr);
    // Takes the newest entry off its stack; the stack must not be empty.
    RecordedEdit takeUndo();
    RecordedEdit takeRedo();
    // Files an entry taken off the other stack, leaving the rest as it is.
    void putUndo(RecordedEdit recorded) { undo_.push_back(std::move(recorded)); }
    void putRedo(RecordedEdit recorded) { redo_.push_back(std::move(recorded)); }
    // Strikes these ids from every entry of both stacks, dropping entries left empty.
    void forget(const IDSet& ids);

private:
    RecordedEdit recorded(const Edit& edit, const std::vector<bool>* movesFound);
    // The shared copy of `item` the moves of `id` keep: the newest one while
    // it still matches, else a new one.
    std::shared_ptr<const CanvasItem> shared(const UUID& id, const CanvasItem& item);
    void sweepShared();

    std::deque<RecordedEdit> undo_;
    std::deque<RecordedEdit> redo_;
    // The newest shared copy of each moved item, while some entry keeps it.
    std::unordered_map<UUID, std::weak_ptr<const CanvasItem>> shared_;
    std::size_t sweepAt_ = 1024;
};

}  // namespace tesselwick
