#pragma once

#include <map>
#include <optional>
#include <string>

#include "Canvas/CanvasItem.h"

namespace tesselwick {

// A named set of per-item before and after states: one step of undo.
struct Edit {
    // No `before` means the item was created; no `after` means it was removed.
    struct Change {
        std::optional<CanvasItem> before;
        std::optional<CanvasItem> after;

        bool altersItem() const { return before != after; }
        friend bool operator==(const Change&, const Change&) = default;
    };

    std::string name;  // shown in the Undo and Redo menu titles
    std::map<UUID, Change> changes;

    friend bool operator==(const Edit&, const Edit&) = default;

    // The same name, every change with before and after swapped.
    Edit inverse() const;
    // True when no change alters its item; an edit with no changes is empty.
    bool isEmpty() const;
};

}  // namespace tesselwick
