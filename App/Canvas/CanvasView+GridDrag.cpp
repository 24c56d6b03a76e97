/*
 * Makes room in grid regions while cards are dragged over them and settles the cards on release.
 * beginGridDrag() records the cards in reading order with the regions they came from,
 * updateGridDrag() follows the pointer, and finishGridDrag() commits the result. They share
 * gridDrag, which is empty when the selection doesn't fit a grid, and the release then just
 * reparents the items.
 */
#include <algorithm>

#include "Canvas/CanvasView.h"

namespace tesselwick {

namespace {

// Lays each region out again without the moved cards, closing their gaps.
void closeGaps(const BoardDocument& document, const IDSet& regions, const IDSet& moved, Transaction& transaction) {
    for (const UUID& region : regions)
        document.repackGrid(region, document.gridOrder(region, moved, &transaction), {}, transaction);
}

}  // namespace

void CanvasView::beginGridDrag(const IDSet& ids) {
    auto board = controller.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    std::vector<CanvasItem> items;
    for (const UUID& id : ids)
        if (const CanvasItem* item = document.find(id)) items.push_back(*item);
    // One item that doesn't fit rules out the whole drag. The empty test is needed because
    // all_of() is true for no items.
    bool fits = !items.empty() && std::all_of(items.begin(), items.end(), BoardDocument::fitsGrid);
    if (!fits) {
        gridDrag.reset();
        return;
    }
    // The cards are later inserted as one run in this order, so they keep their reading order in
    // the target.
    std::stable_sort(items.begin(), items.end(), BoardDocument::readsBefore);
    GridDrag next;
    for (const CanvasItem& item : items) {
        next.ids.push_back(item.id);
        if (item.parentID && document.isGridRegion(*item.parentID)) next.sources.insert(*item.parentID);
    }
    gridDrag = std::move(next);
}

void CanvasView::updateGridDrag(Point world) {
    auto board = controller.lock();
    if (!gridDrag || !board) return;
    const BoardDocument& document = board->document();
    const IDSet moved(gridDrag->ids.begin(), gridDrag->ids.end());
    std::optional<UUID> target = document.gridTarget(world, moved);
    std::optional<std::size_t> index;
    if (target) index = document.gridInsertionIndex(*target, world, moved);
    // Most pointer moves stay within one slot, and they end here without a new layout or
    // animation.
    if (target == gridDrag->target && index == gridDrag->index) return;
    std::optional<UUID> oldTarget = gridDrag->target;
    gridDrag->target = target;
    gridDrag->index = index;
    const GridDrag step = *gridDrag;
    liveAnimated(0.18, [&](Transaction& transaction) {
        // Regions the cards left are closed up, except the one they are over now. Cards from A
        // that go from B to C close A and B; back over A, only B closes.
        IDSet closing = step.sources;
        if (oldTarget) closing.insert(*oldTarget);
        if (target) closing.erase(*target);
        closeGaps(document, closing, moved, transaction);
        if (!target || !index) return;
        std::vector<UUID> order = document.gridOrder(*target, moved, &transaction);
        // The index is held to the length of the order. With a, b, c and index 5, the cards go to
        // the end; with index 1, x and y give a, x, y, b, c.
        std::size_t at = std::min(*index, order.size());
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), step.ids.begin(), step.ids.end());
        document.repackGrid(*target, order, moved, transaction);
    });
}

void CanvasView::finishGridDrag(const IDSet& ids) {
    auto board = controller.lock();
    if (!board) return;
    const BoardDocument& document = board->document();
    if (!gridDrag) {
        board->live([&](Transaction& transaction) { document.reparent(ids, transaction); });
        return;
    }
    // Copied and cleared first, so the drag is over by the time the transaction runs.
    const GridDrag dropped = *gridDrag;
    gridDrag.reset();
    const IDSet moved(dropped.ids.begin(), dropped.ids.end());
    liveAnimated(0.25, [&](Transaction& transaction) {
        if (dropped.target && dropped.index)
            document.dropIntoGrid(dropped.ids, *dropped.target, static_cast<std::ptrdiff_t>(*dropped.index),
                                  transaction);
        else
            document.reparent(ids, transaction);
        // The target was laid out by the drop itself, so it is left out. Earlier targets were
        // closed as the pointer left them.
        IDSet closing = dropped.sources;
        if (dropped.target) closing.erase(*dropped.target);
        closeGaps(document, closing, moved, transaction);
    });
}

}  // namespace tesselwick
