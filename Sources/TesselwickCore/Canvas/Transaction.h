#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Canvas/CanvasItem.h"
#include "Canvas/Edit.h"

namespace tesselwick {

// The working copy an edit body stages its changes in. The base is the
// document's own item map, shared rather than copied; only the staged entries
// are new. The document does not change while a body runs.
class Transaction {
public:
    // An entry holding an item stages it; an empty entry stages a removal.
    using Pending = std::map<UUID, std::optional<CanvasItem>>;

    explicit Transaction(const ItemMap& base) : base_(&base) {}

    const ItemMap& base() const { return *base_; }
    const Pending& pending() const { return pending_; }

    // The item as this transaction sees it: the staged entry if any, else the
    // base. nullptr when absent or staged for removal; valid until the next change.
    const CanvasItem* find(const UUID& id) const;
    std::optional<CanvasItem> operator[](const UUID& id) const;

    void set(CanvasItem item);
    void remove(const UUID& id);
    // Passes a copy of the item to `body` and stages the result; does nothing,
    // without calling `body`, for an id that is absent or staged for removal.
    void update(const UUID& id, const std::function<void(CanvasItem&)>& body);

    // Every staged id whose item differs from the base, as one edit. The
    // second form moves the staged items into the edit instead of copying them.
    Edit makeEdit(std::string name) const&;
    Edit makeEdit(std::string name) &&;

private:
    const ItemMap* base_;
    Pending pending_;
};

}  // namespace tesselwick
