#include "Canvas/Transaction.h"

#include <utility>

namespace tesselwick {

const CanvasItem* Transaction::find(const UUID& id) const {
    auto staged = pending_.find(id);
    if (staged != pending_.end()) return staged->second ? &*staged->second : nullptr;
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
    pending_.insert_or_assign(id, std::move(item));
}

void Transaction::remove(const UUID& id) { pending_.insert_or_assign(id, std::nullopt); }

void Transaction::update(const UUID& id, const std::function<void(CanvasItem&)>& body) {
    const CanvasItem* current = find(id);
    if (!current) return;
    CanvasItem copy = *current;
    body(copy);
    pending_.insert_or_assign(id, std::move(copy));
}

Edit Transaction::makeEdit(std::string name) const {
    Edit edit{std::move(name), {}};
    for (const auto& [id, after] : pending_) {
        auto committed = base_->find(id);
        const CanvasItem* before = committed == base_->end() ? nullptr : &committed->second;
        bool unchanged = before ? (after && *after == *before) : !after;
        if (unchanged) continue;
        Edit::Change change{before ? std::optional<CanvasItem>(*before) : std::nullopt, after};
        edit.changes.emplace(id, std::move(change));
    }
    return edit;
}

}  // namespace tesselwick
