#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Canvas/Edit.h"

namespace tesselwick {

// An applied edit as the undo history keeps it. A card leaving a grid group
// repacks the group, so most changes of a big edit only move their item:
// such a change keeps the item's id and its two origins over one shared copy
// of the rest of the item, which every record of that item shares while the
// item stays the same. Every other change is kept whole. Either way the
// edit's exact before and after states come back.
class RecordedEdit {
public:
    struct Move {
        UUID id;
        Point before;
        Point after;
        // The item as it stood apart from its origin; never changed once shared.
        std::shared_ptr<const CanvasItem> item;
    };
    using Changes = std::vector<std::pair<UUID, Edit::Change>>;

    std::string name;

    RecordedEdit(std::string name, std::vector<Move> moves, Changes changes);

    // Whether the change is kept as a move: both states present and equal
    // apart from their origins.
    static bool isMove(const Edit::Change& change);
    // Whether `a` and `b` are equal apart from their frames' origins.
    static bool sameApartFromOrigin(const CanvasItem& a, const CanvasItem& b);

    // The edit as it was made, or its inverse, every state whole.
    Edit edit() const;
    Edit inverse() const;
    // Drops the changes of these ids; true when none is left.
    bool forget(const IDSet& ids);
    bool empty() const { return moves_.empty() && changes_.empty(); }

    const std::vector<Move>& moves() const { return moves_; }

    friend bool operator==(const RecordedEdit& recorded, const Edit& edit) { return recorded.edit() == edit; }

private:
    Edit made(bool inverted) const;

    std::vector<Move> moves_;  // ascending ids
    Changes changes_;          // ascending ids
};

}  // namespace tesselwick
