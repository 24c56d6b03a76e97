#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Canvas/CanvasItem.h"

namespace tesselwick {

// A named set of per-item changes: one step of undo. Most changes of a big
// edit only move their item (a grid repacked after a card left it), so those
// are kept apart as an id and two origins instead of two whole items.
struct Edit {
    // No `before` means the item was created; no `after` means it was removed.
    struct Change {
        std::optional<CanvasItem> before;
        std::optional<CanvasItem> after;

        bool altersItem() const { return before != after; }
        friend bool operator==(const Change&, const Change&) = default;
    };
    // An item that changed only its frame's origin; applying it moves the
    // item as it then stands.
    struct Move {
        UUID id;
        Point from;
        Point to;
        friend bool operator==(const Move&, const Move&) = default;
    };

    std::string name;  // shown in the Undo and Redo menu titles
    std::map<UUID, Change> changes;
    std::vector<Move> moves;  // ascending ids, none of them in `changes`

    Edit() = default;
    explicit Edit(std::string name, std::map<UUID, Change> changes = {}, std::vector<Move> moves = {})
        : name(std::move(name)), changes(std::move(changes)), moves(std::move(moves)) {}

    friend bool operator==(const Edit&, const Edit&) = default;

    // Whether `a` and `b` are equal apart from their frames' origins: what
    // tells a move from any other change.
    static bool sameApartFromOrigin(const CanvasItem& a, const CanvasItem& b);
    // Files a change of one item, `before` and `after` absent when it did not
    // exist: a move when both differ only in their origins, nothing when they
    // are the same. Cheapest in ascending id order.
    void add(const UUID& id, const CanvasItem* before, const CanvasItem* after);
    // The same name, every change with before and after swapped.
    Edit inverse() const;
    // True when no change alters its item; an edit with no changes is empty.
    bool isEmpty() const;
    // Whether the edit alters this item.
    bool alters(const UUID& id) const;
    // The move of this item, if the edit only moves it.
    const Move* moveOf(const UUID& id) const;
    // Every item the edit names, in ascending order.
    std::vector<UUID> ids() const;
    std::size_t size() const { return changes.size() + moves.size(); }
};

}  // namespace tesselwick
