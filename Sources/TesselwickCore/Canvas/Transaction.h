#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Canvas/Edit.h"

namespace tesselwick {

// The working copy an edit body stages its changes in. The base is the
// document's own item map, shared rather than copied; only the staged entries
// are new. The document does not change while a body runs.
class Transaction {
public:
    // Each entry's `after` holds the staged item, or nothing for a removal;
    // its `before` is filled only when the edit is made, so the entries can
    // become the edit's changes as they are.
    using Pending = std::map<UUID, Edit::Change>;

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
    // The same, noting for each change in order whether it only moves its
    // item (both states present, equal apart from their origins), as the
    // undo history keeps such changes: each pair is compared once.
    Edit makeEdit(std::string name, std::vector<bool>& moves) &&;

private:
    // Whether staging `after` over `before` (none: absent) changes anything.
    static bool alters(const CanvasItem* before, const std::optional<CanvasItem>& after);
    Edit madeInPlace(std::string name, std::vector<bool>* moves) &&;

    const ItemMap* base_;
    Pending pending_;
};

}  // namespace tesselwick
