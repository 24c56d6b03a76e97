#include "Canvas/Transaction.h"

#include <utility>

#include "Canvas/AscendingLookup.h"
#include "Canvas/RecordedEdit.h"

namespace tesselwick {

const CanvasItem* Transaction::find(const UUID& id) const {
    auto staged = pending_.find(id);
    if (staged != pending_.end()) return staged->second.after ? &*staged->second.after : nullptr;
    auto committed = base_->find(id);
    return committed == base_->end() ? nullptr : &committed->second;
}

std::optional<CanvasItem> Transaction::operator[](const UUID& id) const {
    const CanvasItem* item = find(id);
    if (!item) return std::nullopt;
    return *item;
}

void Transaction::set(CanvasItem item) {
    UUID id = item.id;
    pending_[id].after = std::move(item);
}

void Transaction::remove(const UUID& id) { pending_[id].after.reset(); }

void Transaction::update(const UUID& id, const std::function<void(CanvasItem&)>& body) {
    const CanvasItem* current = find(id);
    if (!current) return;
    CanvasItem copy = *current;
    body(copy);
    pending_[id].after = std::move(copy);
}

bool Transaction::alters(const CanvasItem* before, const std::optional<CanvasItem>& after) {
    return before ? !(after && *after == *before) : after.has_value();
}

// Pending ids come in ascending order, so each change goes in at the end.
Edit Transaction::makeEdit(std::string name) const& {
    Edit edit{std::move(name), {}};
    AscendingLookup<const ItemMap> seek(*base_, pending_.size());
    for (const auto& [id, staged] : pending_) {
        auto found = seek(id);
        const CanvasItem* before = found != base_->end() && found->first == id ? &found->second : nullptr;
        if (!alters(before, staged.after)) continue;
        std::optional<CanvasItem> previous = before ? std::optional<CanvasItem>(*before) : std::nullopt;
        edit.changes.emplace_hint(edit.changes.end(), id, Edit::Change{std::move(previous), staged.after});
    }
    return edit;
}

Edit Transaction::makeEdit(std::string name) && { return std::move(*this).madeInPlace(std::move(name), nullptr); }

Edit Transaction::makeEdit(std::string name, std::vector<bool>& moves) && {
    return std::move(*this).madeInPlace(std::move(name), &moves);
}

// The staged entries that alter their items become the edit's changes in place.
Edit Transaction::madeInPlace(std::string name, std::vector<bool>* moves) && {
    if (moves) moves->clear();
    AscendingLookup<const ItemMap> seek(*base_, pending_.size());
    for (auto entry = pending_.begin(); entry != pending_.end();) {
        auto found = seek(entry->first);
        const CanvasItem* before = found != base_->end() && found->first == entry->first ? &found->second : nullptr;
        const std::optional<CanvasItem>& after = entry->second.after;
        // Compared apart from the origin first, so a move is told from any
        // other change by the same comparison.
        const bool sameRest = before && after && RecordedEdit::sameApartFromOrigin(*before, *after);
        const bool unchanged = before ? sameRest && before->frame.origin == after->frame.origin : !after;
        if (unchanged) {
            entry = pending_.erase(entry);
            continue;
        }
        if (before) entry->second.before = *before;
        if (moves) moves->push_back(sameRest);
        ++entry;
    }
    return Edit{std::move(name), std::move(pending_)};
}

}  // namespace tesselwick
