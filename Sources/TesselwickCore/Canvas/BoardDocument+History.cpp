#include "Canvas/BoardDocument.h"

#include <algorithm>
#include <iterator>

namespace tesselwick {

void BoardDocument::record(const Edit& edit) {
    if (edit.isEmpty()) return;
    history_.push(edit);
}

void BoardDocument::undo() {
    if (!history_.canUndo()) return;
    RecordedEdit recorded = history_.takeUndo();
    applyRecorded(recorded.inverse());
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

BoardDocument::SortedIDs BoardDocument::takeDirty() {
    SortedIDs taken;
    taken.swap(dirty_);
    return taken;
}

void BoardDocument::markDirty(const IDSet& ids) { markDirty(SortedIDs(ids.begin(), ids.end())); }

void BoardDocument::markDirty(const SortedIDs& ids) {
    if (dirty_.empty()) {
        dirty_ = ids;
        return;
    }
    dirty_ = united(dirty_, ids);
}

// Both ascending; `b` may repeat an id.
BoardDocument::SortedIDs BoardDocument::united(const SortedIDs& a, const SortedIDs& b) {
    SortedIDs result;
    result.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

}  // namespace tesselwick
