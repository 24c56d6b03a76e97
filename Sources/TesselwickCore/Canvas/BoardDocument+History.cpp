#include <algorithm>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

void strike(std::deque<Edit>& stack, const IDSet& ids) {
    for (Edit& edit : stack)
        std::erase_if(edit.changes, [&ids](const auto& entry) { return ids.contains(entry.first); });
    std::erase_if(stack, [](const Edit& edit) { return edit.changes.empty(); });
}

}  // namespace

void BoardDocument::pushUndo(Edit edit) {
    undoStack_.push_back(std::move(edit));
    redoStack_.clear();
}

void BoardDocument::record(const Edit& edit) {
    if (edit.isEmpty()) return;
    pushUndo(edit);
}

void BoardDocument::undo() {
    if (undoStack_.empty()) return;
    Edit edit = std::move(undoStack_.back());
    undoStack_.pop_back();
    apply(edit.inverse());
    redoStack_.push_back(std::move(edit));
}

void BoardDocument::redo() {
    if (redoStack_.empty()) return;
    Edit edit = std::move(redoStack_.back());
    redoStack_.pop_back();
    apply(edit);
    undoStack_.push_back(std::move(edit));
}

std::optional<std::string> BoardDocument::undoName() const {
    if (undoStack_.empty()) return std::nullopt;
    return undoStack_.back().name;
}

std::optional<std::string> BoardDocument::redoName() const {
    if (redoStack_.empty()) return std::nullopt;
    return redoStack_.back().name;
}

void BoardDocument::forgetHistory(const IDSet& ids) {
    if (ids.empty()) return;
    strike(undoStack_, ids);
    strike(redoStack_, ids);
}

IDSet BoardDocument::takeDirty() {
    IDSet taken;
    taken.swap(dirty_);
    return taken;
}

void BoardDocument::markDirty(const IDSet& ids) { dirty_.insert(ids.begin(), ids.end()); }

}  // namespace tesselwick
