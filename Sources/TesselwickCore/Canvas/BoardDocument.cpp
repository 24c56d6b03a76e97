#include "Canvas/BoardDocument.h"

namespace tesselwick {

BoardDocument::BoardDocument(const std::vector<CanvasItem>& items) {
    for (const CanvasItem& item : items) insertIndexes(item);
}

const CanvasItem* BoardDocument::find(const UUID& id) const {
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : &found->second;
}

std::optional<CanvasItem> BoardDocument::operator[](const UUID& id) const {
    const CanvasItem* item = find(id);
    if (!item) return std::nullopt;
    return *item;
}

void BoardDocument::insertIndexes(const CanvasItem& item) {
    items_.insert_or_assign(item.id, item);
    if (item.isSpatial()) index_.insert(item.id, item.frame);
    if (item.parentID) childrenByParent_[*item.parentID].insert(item.id);
    if (item.kind == ItemKind::file && item.path) itemByPath_.insert_or_assign(*item.path, item.id);
}

void BoardDocument::removeIndexes(const CanvasItem& item) {
    // Copy what is needed first: `item` may be the stored item erased below.
    UUID id = item.id;
    std::optional<UUID> parentID = item.parentID;
    std::optional<std::string> path = item.kind == ItemKind::file ? item.path : std::nullopt;
    items_.erase(id);
    index_.remove(id);
    if (parentID) {
        auto siblings = childrenByParent_.find(*parentID);
        if (siblings != childrenByParent_.end()) {
            siblings->second.erase(id);
            if (siblings->second.empty()) childrenByParent_.erase(siblings);
        }
    }
    if (path) {
        auto entry = itemByPath_.find(*path);
        // Another card of the same path keeps its entry.
        if (entry != itemByPath_.end() && entry->second == id) itemByPath_.erase(entry);
    }
}

void BoardDocument::apply(const Edit& edit) {
    IDSet notified;
    for (const auto& [id, change] : edit.changes) {
        if (const CanvasItem* current = find(id)) removeIndexes(*current);
        if (change.after) insertIndexes(*change.after);
        dirty_.insert(id);
        if (isInGesture()) gestureTouched_.insert(id);
        notified.insert(id);
        if (change.before && change.before->parentID) notified.insert(*change.before->parentID);
        if (change.after && change.after->parentID) notified.insert(*change.after->parentID);
    }
    if (onChange_) onChange_(notified);
}

Edit BoardDocument::perform(std::string name, const EditBody& body) {
    return perform(std::move(name), true, body);
}

Edit BoardDocument::perform(std::string name, bool undoable, const EditBody& body) {
    Transaction transaction(items_);
    body(transaction);
    Edit edit = transaction.makeEdit(std::move(name));
    if (edit.isEmpty()) return edit;
    apply(edit);
    if (undoable) {
        undoStack_.push_back(edit);
        while (undoStack_.size() > undoLimit_) undoStack_.pop_front();
        redoStack_.clear();
    }
    return edit;
}

}  // namespace tesselwick
