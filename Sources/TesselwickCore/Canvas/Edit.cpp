/*
 * Records the difference between two states of a board's items and answers questions about it. An
 * item whose origin alone changed becomes a small move, and any other change keeps whole copies
 * from before and after. Moves are a vector sorted by id, which the binary searches and the merge
 * in ids() depend on.
 */
#include "Canvas/Edit.h"

#include <algorithm>
#include <tuple>


namespace tesselwick {

namespace {

bool byID(const Edit::Move& move, const UUID& id) { return move.id < id; }

// Every field but the frame's origin. Binding them all by name stops this
// compiling when CanvasItem gains a field, until the field is added here.
auto allButOrigin(const CanvasItem& item) {
    const auto& [id, kind, frame, parentID, z, path, bookmark, fileID, sourceID, text, color, subtitle, isCollapsed,
                 expandedSize, isGenerated, role, excludesAISorting, fromID, toID] = item;
    return std::tie(id, kind, frame.size, parentID, z, path, bookmark, fileID, sourceID, text, color, subtitle,
                    isCollapsed, expandedSize, isGenerated, role, excludesAISorting, fromID, toID);
}

}  // namespace

bool Edit::sameApartFromOrigin(const CanvasItem& a, const CanvasItem& b) { return allButOrigin(a) == allButOrigin(b); }

// A null `before` means the item is created and a null `after` that it is removed; both always go
// to `changes`, since a move needs the two states. Equal states record nothing.
void Edit::add(const UUID& id, const CanvasItem* before, const CanvasItem* after) {
    if (before && after && sameApartFromOrigin(*before, *after)) {
        if (before->frame.origin == after->frame.origin) return;
        Move move{id, before->frame.origin, after->frame.origin};
        // Ids that arrive in ascending order are appended without a search; a late one is inserted
        // at its sorted place.
        if (moves.empty() || moves.back().id < id)
            moves.push_back(move);
        else
            moves.insert(std::lower_bound(moves.begin(), moves.end(), id, byID), move);
        return;
    }
    if (!before && !after) return;
    auto copy = [](const CanvasItem* item) { return item ? std::optional<CanvasItem>(*item) : std::nullopt; };
    changes.emplace_hint(changes.end(), id, Change{copy(before), copy(after)});
}

// Swaps the two sides of each entry: a move from (0, 0) to (50, 20) becomes one from (50, 20) to
// (0, 0). Ids are unchanged, so both lists keep their order and appending is enough.
Edit Edit::inverse() const {
    Edit result(name);
    for (const auto& [id, change] : changes)
        result.changes.emplace_hint(result.changes.end(), id, Change{change.after, change.before});
    result.moves.reserve(moves.size());
    for (const Move& move : moves) result.moves.push_back({move.id, move.to, move.from});
    return result;
}

bool Edit::isEmpty() const {
    return std::none_of(moves.begin(), moves.end(), [](const Move& move) { return move.from != move.to; }) &&
           std::none_of(changes.begin(), changes.end(), [](const auto& entry) { return entry.second.altersItem(); });
}

const Edit::Move* Edit::moveOf(const UUID& id) const {
    auto found = std::lower_bound(moves.begin(), moves.end(), id, byID);
    return found != moves.end() && found->id == id ? &*found : nullptr;
}

bool Edit::alters(const UUID& id) const {
    // A move found for the id settles the answer, and `changes` is not consulted.
    if (const Move* move = moveOf(id)) return move->from != move->to;
    auto found = changes.find(id);
    return found != changes.end() && found->second.altersItem();
}

// Merges two ascending sequences: moves 1 and 4 with a change 2 give 1, 2, 4. Each id comes out
// once as long as none is in both lists.
std::vector<UUID> Edit::ids() const {
    std::vector<UUID> result;
    result.reserve(size());
    auto move = moves.begin();
    for (const auto& [id, change] : changes) {
        for (; move != moves.end() && move->id < id; ++move) result.push_back(move->id);
        result.push_back(id);
    }
    for (; move != moves.end(); ++move) result.push_back(move->id);
    return result;
}

}  // namespace tesselwick
