#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Canvas/Edit.h"

namespace tesselwick {

// An applied edit as the undo history keeps it: its moves as they are (an id
// and two origins each, so an edit that repacks a big group costs little),
// its other changes whole, in flat lists rather than map nodes. The edit's
// exact before and after states come back.
class RecordedEdit {
public:
    using Changes = std::vector<std::pair<UUID, Edit::Change>>;

    std::string name;

    explicit RecordedEdit(const Edit& edit);

    // The edit as it was made, or its inverse.
    Edit edit() const;
    Edit inverse() const;
    // Drops the changes of these ids; true when none is left.
    bool forget(const IDSet& ids);
    // For each of the `open` states (ascending ids) whose item this edit
    // names: a move of it is kept whole from now on, over that state, and the
    // state leaves `open`.
    void pin(std::vector<const CanvasItem*>& open);
    bool empty() const { return moves_.empty() && changes_.empty(); }

    const std::vector<Edit::Move>& moves() const { return moves_; }

    friend bool operator==(const RecordedEdit& recorded, const Edit& edit) { return recorded.edit() == edit; }

private:
    Edit made(bool inverted) const;

    std::vector<Edit::Move> moves_;  // ascending ids
    Changes changes_;                // ascending ids
};

}  // namespace tesselwick
