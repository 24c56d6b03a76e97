#include "Canvas/Transaction.h"

#include <type_traits>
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

namespace {

// Every staged entry that alters its item, as one edit. Pending ids come in
// ascending order, so each change goes in at the end. A writable `pending`
// gives up its staged items instead of having them copied.
template <typename Staged>
Edit editOf(std::string name, Staged& pending, const ItemMap& base) {
    Edit edit{std::move(name), {}};
    for (auto& [id, after] : pending) {
        auto committed = base.find(id);
        const CanvasItem* before = committed == base.end() ? nullptr : &committed->second;
        bool unchanged = before ? (after && *after == *before) : !after;
        if (unchanged) continue;
        std::optional<CanvasItem> previous = before ? std::optional<CanvasItem>(*before) : std::nullopt;
        if constexpr (std::is_const_v<Staged>)
            edit.changes.emplace_hint(edit.changes.end(), id, Edit::Change{std::move(previous), after});
        else
            edit.changes.emplace_hint(edit.changes.end(), id, Edit::Change{std::move(previous), std::move(after)});
    }
    return edit;
}

}  // namespace

Edit Transaction::makeEdit(std::string name) const& { return editOf(std::move(name), pending_, *base_); }

Edit Transaction::makeEdit(std::string name) && { return editOf(std::move(name), pending_, *base_); }

}  // namespace tesselwick
