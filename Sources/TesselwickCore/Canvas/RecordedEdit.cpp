#include "Canvas/RecordedEdit.h"

#include <algorithm>
#include <tuple>

namespace tesselwick {

namespace {

// Every field but the frame's origin. Binding them all by name stops this
// compiling when CanvasItem gains a field, until the field is added here.
auto allButOrigin(const CanvasItem& item) {
    const auto& [id, kind, frame, parentID, z, path, bookmark, fileID, sourceID, text, color, subtitle, isCollapsed,
                 expandedSize, isGenerated, role, excludesAISorting, fromID, toID] = item;
    return std::tie(id, kind, frame.size, parentID, z, path, bookmark, fileID, sourceID, text, color, subtitle,
                    isCollapsed, expandedSize, isGenerated, role, excludesAISorting, fromID, toID);
}

CanvasItem placed(const CanvasItem& item, Point origin) {
    CanvasItem result = item;
    result.frame.origin = origin;
    return result;
}

}  // namespace

RecordedEdit::RecordedEdit(std::string name, std::vector<Move> moves, Changes changes)
    : name(std::move(name)), moves_(std::move(moves)), changes_(std::move(changes)) {}

bool RecordedEdit::sameApartFromOrigin(const CanvasItem& a, const CanvasItem& b) {
    return allButOrigin(a) == allButOrigin(b);
}

bool RecordedEdit::isMove(const Edit::Change& change) {
    return change.before && change.after && sameApartFromOrigin(*change.before, *change.after);
}

Edit RecordedEdit::edit() const { return made(false); }

Edit RecordedEdit::inverse() const { return made(true); }

// Both lists ascend, so every change goes in at the map's end.
Edit RecordedEdit::made(bool inverted) const {
    Edit result{name, {}};
    auto move = moves_.begin();
    auto change = changes_.begin();
    while (move != moves_.end() || change != changes_.end()) {
        if (change == changes_.end() || (move != moves_.end() && move->id < change->first)) {
            CanvasItem before = placed(*move->item, move->before);
            CanvasItem after = placed(*move->item, move->after);
            if (inverted) std::swap(before, after);
            result.changes.emplace_hint(result.changes.end(), move->id,
                                        Edit::Change{std::move(before), std::move(after)});
            ++move;
        } else {
            const Edit::Change& kept = change->second;
            result.changes.emplace_hint(result.changes.end(), change->first,
                                        inverted ? Edit::Change{kept.after, kept.before} : kept);
            ++change;
        }
    }
    return result;
}

bool RecordedEdit::forget(const IDSet& ids) {
    std::erase_if(moves_, [&ids](const Move& move) { return ids.contains(move.id); });
    std::erase_if(changes_, [&ids](const auto& entry) { return ids.contains(entry.first); });
    return empty();
}

}  // namespace tesselwick
