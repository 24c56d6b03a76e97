/*
 * Keeps an applied edit as two flat lists and rebuilds the edit, or its inverse, from them on
 * demand. A move holds only origins, so pin combines it with a full item state into a whole
 * change, while forget drops ids from both lists. Both lists stay in ascending id order
 * throughout, which the searches and the merge rely on.
 */
#include "Canvas/RecordedEdit.h"

#include <algorithm>
#include <iterator>

namespace tesselwick {

namespace {

CanvasItem placed(const CanvasItem& item, Point origin) {
    CanvasItem result = item;
    result.frame.origin = origin;
    return result;
}

}  // namespace

// Sized exactly: the lists live as long as the entry.
RecordedEdit::RecordedEdit(const Edit& edit) : name(edit.name), moves_(edit.moves) {
    moves_.shrink_to_fit();
    changes_.reserve(edit.changes.size());
    for (const auto& entry : edit.changes) changes_.emplace_back(entry.first, entry.second);
}

Edit RecordedEdit::edit() const { return made(false); }

Edit RecordedEdit::inverse() const { return made(true); }

Edit RecordedEdit::made(bool inverted) const {
    Edit result(name);
    // Ids ascend here, so the end is the right hint for each insertion.
    for (const auto& [id, kept] : changes_)
        result.changes.emplace_hint(result.changes.end(), id,
                                    inverted ? Edit::Change{kept.after, kept.before} : kept);
    result.moves = moves_;
    if (inverted)
        for (Edit::Move& move : result.moves) std::swap(move.from, move.to);
    return result;
}

void RecordedEdit::pin(std::vector<const CanvasItem*>& open) {
    auto byID = [](const auto& entry, const UUID& id) { return entry.first < id; };
    auto moveByID = [](const Edit::Move& move, const UUID& id) { return move.id < id; };
    std::vector<const CanvasItem*> stillOpen;
    Changes pinned;
    std::vector<bool> pinnedMoves(moves_.size(), false);
    auto change = changes_.begin();
    auto move = moves_.begin();
    // Both cursors only move forward, so a state out of id order could be searched for past its
    // entry.
    for (const CanvasItem* state : open) {
        change = std::lower_bound(change, changes_.end(), state->id, byID);
        // A whole change already carries both states, so this one leaves `open` unused.
        if (change != changes_.end() && change->first == state->id) continue;
        move = std::lower_bound(move, moves_.end(), state->id, moveByID);
        if (move == moves_.end() || move->id != state->id) {
            stillOpen.push_back(state);
            continue;
        }
        // A move from (0, 0) to (40, 0) becomes two copies of the state that differ only in those
        // origins.
        pinned.emplace_back(state->id, Edit::Change{placed(*state, move->from), placed(*state, move->to)});
        pinnedMoves[static_cast<std::size_t>(move - moves_.begin())] = true;
    }
    open.swap(stillOpen);
    if (pinned.empty()) return;
    std::size_t index = 0;
    // The flags go by position before erasure; the index is captured by reference, so copies of
    // the predicate share it.
    std::erase_if(moves_, [&](const Edit::Move&) { return pinnedMoves[index++]; });
    Changes merged;
    merged.reserve(changes_.size() + pinned.size());
    // No id is in both lists, as those found in changes_ were skipped above.
    std::merge(std::make_move_iterator(changes_.begin()), std::make_move_iterator(changes_.end()),
               std::make_move_iterator(pinned.begin()), std::make_move_iterator(pinned.end()),
               std::back_inserter(merged), [](const auto& a, const auto& b) { return a.first < b.first; });
    changes_ = std::move(merged);
}

bool RecordedEdit::forget(const IDSet& ids) {
    std::erase_if(moves_, [&ids](const Edit::Move& move) { return ids.contains(move.id); });
    std::erase_if(changes_, [&ids](const auto& entry) { return ids.contains(entry.first); });
    return empty();
}

}  // namespace tesselwick
