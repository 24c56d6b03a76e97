#include <algorithm>

#include "Canvas/CanvasGestureHandler.h"

namespace tesselwick {

namespace {

// Lays each region out again without the moved cards, closing their gaps.
void closeGaps(const BoardDocument& document, const IDSet& regions, const IDSet& moved, Transaction& transaction) {
    for (const UUID& region : regions)
        document.repackGrid(region, document.gridOrder(region, moved, &transaction), {}, transaction);
}

}  // namespace

void CanvasGestureHandler::beginGridDrag(const IDSet& ids) {
    auto board = host_.board();
    if (!board) return;
    const BoardDocument& document = board->document();
    std::vector<CanvasItem> items;
    for (const UUID& id : ids)
        if (const CanvasItem* item = document.find(id)) items.push_back(*item);
    bool fits = !items.empty() && std::all_of(items.begin(), items.end(), BoardDocument::fitsGrid);
    if (!fits) {
        gridDrag_.reset();
        return;
    }
    std::stable_sort(items.begin(), items.end(), BoardDocument::readsBefore);
    GridDrag next;
    for (const CanvasItem& item : items) {
        next.ids.push_back(item.id);
        if (item.parentID && document.isGridRegion(*item.parentID)) next.sources.insert(*item.parentID);
    }
    gridDrag_ = std::move(next);
}

// Moves the dragged cards with the pointer. When their grid slot changes, the
// same live step opens the new slot and closes the old ones, so the canvas
// takes in one change per pointer move: the cards under the pointer at once,
// the others sliding aside.
void CanvasGestureHandler::moveDragged(const IDSet& ids, Size offset, Point world) {
    auto board = host_.board();
    if (!board) return;
    const BoardDocument& document = board->document();
    auto move = [&](Transaction& transaction) { document.move(ids, offset, transaction); };
    const std::optional<UUID> oldTarget = gridDrag_ ? gridDrag_->target : std::nullopt;
    std::vector<UUID> targetOrder;
    if (!retargetGridDrag(world, targetOrder)) {
        board->live(move);
        return;
    }
    const GridDrag step = *gridDrag_;
    const IDSet moved(step.ids.begin(), step.ids.end());
    host_.setCarried(ids);
    liveAnimated(0.18, [&](Transaction& transaction) {
        move(transaction);
        IDSet closing = step.sources;
        if (oldTarget) closing.insert(*oldTarget);
        if (step.target) closing.erase(*step.target);
        closeGaps(document, closing, moved, transaction);
        if (!step.target || !step.index) return;
        // Read again only when closing another grid may have moved the target's cards.
        std::vector<UUID> order =
            closing.empty() ? std::move(targetOrder) : document.gridOrder(*step.target, moved, &transaction);
        std::size_t at = std::min(*step.index, order.size());
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), step.ids.begin(), step.ids.end());
        document.repackGrid(*step.target, order, moved, transaction);
    });
    host_.setCarried({});
}

// Takes the grid and slot under the pointer, and the target's reading order
// without the dragged cards; false when there is no grid drag_ or the slot is the same.
bool CanvasGestureHandler::retargetGridDrag(Point world, std::vector<UUID>& targetOrder) {
    auto board = host_.board();
    if (!gridDrag_ || !board) return false;
    const BoardDocument& document = board->document();
    const IDSet moved(gridDrag_->ids.begin(), gridDrag_->ids.end());
    std::optional<UUID> target = document.gridTarget(world, moved);
    std::optional<std::size_t> index;
    if (target) {
        targetOrder = document.gridOrder(*target, moved);
        index = document.gridInsertionIndex(targetOrder, world);
    }
    if (target == gridDrag_->target && index == gridDrag_->index) return false;
    gridDrag_->target = target;
    gridDrag_->index = index;
    return true;
}

void CanvasGestureHandler::finishGridDrag(const IDSet& ids) {
    auto board = host_.board();
    if (!board) return;
    const BoardDocument& document = board->document();
    if (!gridDrag_) {
        board->live([&](Transaction& transaction) {
            document.reparent(ids, transaction);
            document.removeEmptiedInbox(transaction);
        });
        return;
    }
    const GridDrag dropped = *gridDrag_;
    gridDrag_.reset();
    const IDSet moved(dropped.ids.begin(), dropped.ids.end());
    liveAnimated(0.25, [&](Transaction& transaction) {
        if (dropped.target && dropped.index)
            document.dropIntoGrid(dropped.ids, *dropped.target, static_cast<std::ptrdiff_t>(*dropped.index),
                                  transaction);
        else
            document.reparent(ids, transaction);
        IDSet closing = dropped.sources;
        if (dropped.target) closing.erase(*dropped.target);
        closeGaps(document, closing, moved, transaction);
        // Only on the drop: while dragging, the cards may still go back.
        document.removeEmptiedInbox(transaction);
    });
}

}  // namespace tesselwick
