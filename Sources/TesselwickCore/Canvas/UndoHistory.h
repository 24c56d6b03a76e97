#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "Canvas/Edit.h"
#include "Canvas/RecordedEdit.h"

namespace tesselwick {

// The undo and redo stacks of a board, oldest first. An edit goes in as a
// RecordedEdit, so an edit that moves a whole group costs its ids and
// origins rather than two copies of every card in it.
class UndoHistory {
public:
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    std::optional<std::string> undoName() const;
    std::optional<std::string> redoName() const;
    const RecordedEdit* newestUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }

    // Appends an applied edit to the undo stack and empties the redo stack.
    void push(const Edit& edit);
    // The same, then drops the oldest undo entries until at most `limit`
    // remain; with a limit of 0 the edit is not recorded at all.
    void push(const Edit& edit, std::size_t limit);
    // Takes the newest entry off its stack; the stack must not be empty.
    RecordedEdit takeUndo();
    RecordedEdit takeRedo();
    // Files an entry taken off the other stack, leaving the rest as it is.
    void putUndo(RecordedEdit recorded) { undo_.push_back(std::move(recorded)); }
    void putRedo(RecordedEdit recorded) { redo_.push_back(std::move(recorded)); }
    // Strikes these ids from every entry of both stacks, dropping entries left empty.
    void forget(const IDSet& ids);
    // Keeps the history exact over a change it does not record. A move keeps
    // only origins and takes the rest of its item as it stands when undone or
    // redone, which is what the nearer edits of either stack leave it; a
    // change outside the history breaks that for its items. So the nearest
    // move of each item on either stack is kept whole over the item as it
    // stood before that change. `before`: those states, in ascending id order.
    void pin(const std::vector<CanvasItem>& before);
    // The same on the redo stack alone: for an undo that replaces items whose
    // state differs from what the undone entry left, as a change outside the
    // history between it and a later move does. Redoing puts back the entry's
    // state, so the later move would otherwise land on it.
    void pinRedo(const std::vector<CanvasItem>& before);

private:
    static void pin(std::deque<RecordedEdit>& stack, const std::vector<CanvasItem>& before);

    std::deque<RecordedEdit> undo_;
    std::deque<RecordedEdit> redo_;
};

}  // namespace tesselwick
