/*
 * Steps the board back and forward through its recorded edits, and passes on the ids marked dirty.
 */
#include "Canvas/BoardDocument.h"

namespace tesselwick {

// Empty edits are skipped, so no undo step is spent on a change that did nothing.
void BoardDocument::record(const Edit& edit) {
    if (edit.isEmpty()) return;
    history_.push(edit);
}

void BoardDocument::undo() {
    if (!history_.canUndo()) return;
    RecordedEdit recorded = history_.takeUndo();
    applyRecorded(recorded.inverse(), HistoryUse::undone);
    // The entry itself is unchanged, only its inverse was applied, so redo can apply the same edit
    // forward again.
    history_.putRedo(std::move(recorded));
}

void BoardDocument::redo() {
    if (!history_.canRedo()) return;
    RecordedEdit recorded = history_.takeRedo();
    applyRecorded(recorded.edit());
    history_.putUndo(std::move(recorded));
}

std::optional<std::string> BoardDocument::undoName() const { return history_.undoName(); }

std::optional<std::string> BoardDocument::redoName() const { return history_.redoName(); }

void BoardDocument::forgetHistory(const IDSet& ids) {
    if (ids.empty()) return;
    history_.forget(ids);
}

BoardDocument::SortedIDs BoardDocument::takeDirty() { return dirty_.take(); }

void BoardDocument::markDirty(const SortedIDs& ids) { dirty_.add(ids); }

}  // namespace tesselwick
