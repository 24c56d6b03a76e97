/*
 * Groups, collapses, expands, deletes and colours the selected items, and animates regions as they
 * open and close. A collapse or expansion prepares the view's transition, edits the document and
 * then runs the transition. The interactive form splits this into begin, update and finish, which
 * share pinching_: begin edits without recording, update scrubs the animation, and finish records
 * the edit or takes it back. Update and finish do nothing unless a begin has succeeded.
 */
#include <vector>

#include "Canvas/ItemKindTraits.h"
#include "Model/BoardController.h"
#include "Model/BoardControllerTexts.h"

namespace tesselwick {

namespace {

// Room around an opened region that the camera brings into view.
Rect revealRect(const Rect& frame) { return frame.insetBy(-40, -60); }

// False just for a file card that came from a source folder; deleteSelection passes over such
// cards.
bool isLooseOrNotAFile(const CanvasItem& item) { return item.kind != ItemKind::file || !item.sourceID; }

}  // namespace

void BoardController::groupSelection() {
    if (services_.guide) services_.guide->record(GuideStep::arrange);

    IDSet grouped;
    std::vector<Rect> frames;
    for (const UUID& id : document_.topLevel(selection_)) {
        const CanvasItem* item = document_.find(id);
        if (!item || !item->isSpatial()) continue;
        grouped.insert(id);
        frames.push_back(item->frame);
    }
    std::optional<Rect> bounds = Rect::unionOf(frames);
    // Without a spatial item in the selection there are no bounds and nothing to group.
    if (!bounds) return;
    // The header's height is added above the items only. With a padding of 20 and a header of 30,
    // items spanning 200 by 100 from (0, 0) get a frame of 240 by 170 from (-20, -50).
    Rect frame(bounds->minX() - kGroupPadding, bounds->minY() - kGroupPadding - kGroupHeader,
               bounds->width() + 2 * kGroupPadding, bounds->height() + 2 * kGroupPadding + kGroupHeader);

    keepPreview();
    UUID made;
    // The item count picks the colour, so groups made as the board grows cycle through the
    // palette.
    auto color = canvasColorCycling(static_cast<std::int64_t>(document_.items().size()));
    document_.perform(std::string(BoardControllerTexts::group), true, [&](Transaction& transaction) {
        // The parent is looked for outside the grouped items: a grouped
        // region under the centre would otherwise become its own ancestor.
        made = document_.createRegion(std::string(BoardControllerTexts::group), frame, color, transaction, grouped);
        for (const UUID& id : grouped) {
            // Done in the transaction that creates the region, so the group and its members form
            // one edit.
            transaction.update(id, [&](CanvasItem& item) { item.parentID = made; });
        }
    });
    setSelection({made});
    if (auto view = canvas()) view->beginEditingText(made);
}

// Expands only when each region in question is collapsed; a mixed set is collapsed first. With
// three regions of which one is collapsed, the toggle collapses, and changing holds the two that
// were open.
void BoardController::toggleCollapse(const std::optional<IDSet>& ids) {
    std::vector<UUID> regions;
    bool allCollapsed = true;
    for (const UUID& id : ids ? *ids : selection_) {
        const CanvasItem* item = document_.find(id);
        // Rows do not collapse by themselves, so they neither join the toggle nor influence its
        // direction.
        if (!item || item->kind != ItemKind::region || item->role == RegionRole::row) continue;
        regions.push_back(id);
        allCollapsed = allCollapsed && item->isCollapsed;
    }
    if (regions.empty()) return;
    bool expanding = allCollapsed;

    IDSet changing;
    for (const UUID& id : regions)
        if (document_.find(id)->isCollapsed != !expanding) changing.insert(id);
    auto view = canvas();
    // The transition is prepared while the regions still have their old state, and run once the
    // edit is in place.
    if (view) view->prepareBallTransition(changing, !expanding);

    keepPreview();
    std::string name(expanding ? BoardControllerTexts::expand : BoardControllerTexts::collapse);
    document_.perform(name, true, [&](Transaction& transaction) {
        for (const UUID& id : regions) {
            if (expanding) {
                document_.expand(id, transaction);
            } else {
                document_.setCollapsed(id, true, transaction);
            }
        }
    });
    if (expanding) document_.tidyGridRegions();
    // The view is asked for again rather than assumed to have lasted through the edit.
    view = canvas();
    if (!view) return;
    view->runBallTransitions(false);
    // The camera moves only when a single region opened, since several would offer no one place to
    // go.
    if (expanding && changing.size() == 1) {
        if (const CanvasItem* opened = document_.find(*changing.begin())) view->reveal(revealRect(opened->frame));
    }
}

// Returns false when a toggle is already in progress, the id is not a region, or the edit changes
// nothing. In those cases no new toggle starts.
bool BoardController::beginInteractiveToggle(const UUID& id) {
    if (pinching_) return false;
    const CanvasItem* item = document_.find(id);
    if (!item || item->kind != ItemKind::region) return false;
    keepPreview();
    bool opening = item->isCollapsed;
    if (auto view = canvas()) view->prepareBallTransition({id}, !opening);

    std::string name(opening ? BoardControllerTexts::expand : BoardControllerTexts::collapse);
    // The false leaves the edit unrecorded; finishInteractiveToggle records it if the toggle is
    // kept.
    Edit edit = document_.perform(name, false, [&](Transaction& transaction) {
        if (opening) {
            document_.expand(id, transaction);
        } else {
            document_.setCollapsed(id, true, transaction);
        }
    });
    if (edit.isEmpty()) return false;
    if (opening) document_.tidyGridRegions();
    if (auto view = canvas()) view->runBallTransitions(true);
    pinching_ = Pinching{id, std::move(edit), opening};
    return true;
}

void BoardController::updateInteractiveToggle(double progress) {
    if (!pinching_) return;
    auto view = canvas();
    if (!view) return;
    // The transition's scale runs from closed to open, so closing is scrubbed backwards: a
    // progress of 0.25 while closing scrubs to 0.75.
    if (auto transition = view->transition(pinching_->regionID))
        transition->scrub(pinching_->opening ? progress : 1 - progress);
}

void BoardController::finishInteractiveToggle(bool keep) {
    if (!pinching_) return;
    Pinching pinch = std::move(*pinching_);
    // Cleared before anything else happens, so a second finish returns at once and a new toggle
    // can begin while the animation plays out.
    pinching_.reset();

    auto view = canvas();
    std::shared_ptr<BallTransitionHandle> transition = view ? view->transition(pinch.regionID) : nullptr;
    std::weak_ptr<BoardController> weak = weak_from_this();
    UUID regionID = pinch.regionID;

    if (keep) {
        // Other edits since the begin (an agent, a rescan) may have changed or
        // removed some of these items; only what still stands is recorded.
        Edit standing = standingPart(pinch.edit);
        if (!standing.isEmpty()) document_.record(standing);
        if (transition) {
            transition->haptic = true;
            transition->onRest = [weak, regionID](bool) {
                auto self = weak.lock();
                if (!self) return;
                if (auto restingView = self->canvas()) restingView->finishTransition(regionID);
            };
            transition->play(pinch.opening);
        }
        // Looked up again, since the region may have been removed while the toggle was in
        // progress.
        const CanvasItem* region = document_.find(regionID);
        if (pinch.opening && region && view) view->reveal(revealRect(region->frame));
        return;
    }
    if (!transition) {
        // With no animation to wait for, the board goes back straight away.
        revertPinch(pinch.edit);
        return;
    }
    // The board goes back only once the animation has run back.
    transition->onRest = [weak, regionID, edit = std::move(pinch.edit)](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->revertPinch(edit);
        if (auto restingView = self->canvas()) restingView->finishTransition(regionID);
    };
    // Played against the toggle's direction, and only after onRest is set, so the callback that
    // reverts the board is in place.
    transition->play(!pinch.opening);
}

// Keeps the changes whose item still equals the state the edit left, and the moves whose item
// still sits where the edit put it. If the edit moved a card to (10, 10) and it has since gone to
// (50, 10), that move is left out while the rest can stand.
Edit BoardController::standingPart(const Edit& edit) const {
    Edit standing(edit.name);
    for (const auto& [id, change] : edit.changes) {
        if (document_[id] == change.after) standing.changes.emplace(id, change);
    }
    for (const Edit::Move& move : edit.moves) {
        const CanvasItem* item = document_.find(move.id);
        if (item && item->frame.origin == move.to) standing.moves.push_back(move);
    }
    return standing;
}

void BoardController::revertPinch(const Edit& edit) {
    Edit standing = standingPart(edit);
    // Only the standing part is inverted, so later changes to the same items are not overwritten.
    if (!standing.isEmpty()) document_.apply(standing.inverse());
}

void BoardController::deleteSelection() {
    IDSet rows;
    IDSet others;
    for (const UUID& id : selection_) {
        const CanvasItem* item = document_.find(id);
        if (!item || !isLooseOrNotAFile(*item)) continue;
        (item->role == RegionRole::row ? rows : others).insert(id);
    }
    if (rows.empty() && others.empty()) {
        // Nothing in the selection can be deleted here, so the user hears a beep and the selection
        // stays.
        if (services_.dialogs) services_.dialogs->beep();
        return;
    }
    if (!rows.empty()) {
        keepPreview();
        animateNextChange();
        // Rows go through removeRows and the other items through deleteItems, so a mixed selection
        // takes two edits, each with its own name.
        document_.removeRows(rows, std::string(rows.size() == 1 ? BoardControllerTexts::removeRow
                                                                 : BoardControllerTexts::removeRows));
    }
    if (!others.empty()) {
        perform(std::string(others.size() == 1 ? BoardControllerTexts::deleteItem : BoardControllerTexts::deleteItems),
                [&](Transaction& transaction) { document_.deleteItems(others, transaction); });
    }
    // Whatever was passed over above, such as cards from a source folder, stays selected.
    IDSet kept = selection_;
    for (const UUID& id : rows) kept.erase(id);
    for (const UUID& id : others) kept.erase(id);
    setSelection(std::move(kept));
}

void BoardController::setColor(CanvasColor color, const std::optional<IDSet>& ids) {
    // No set means the selection, while an empty set means no targets. The copy keeps the targets
    // fixed during the edit.
    const IDSet targets = ids ? *ids : selection_;
    perform(std::string(BoardControllerTexts::changeColor), [&](Transaction& transaction) {
        for (const UUID& id : targets) {
            const CanvasItem* item = transaction.find(id);
            // Items that take no colour are skipped, so a mixed selection can still be coloured.
            if (!item || !traits(item->kind).takesColor) continue;
            transaction.update(id, [&](CanvasItem& changed) { changed.color = color; });
        }
    });
}

void BoardController::animateNextChange() {
    if (auto view = canvas()) view->animateNextChange(kChangeAnimation);
}

}  // namespace tesselwick
