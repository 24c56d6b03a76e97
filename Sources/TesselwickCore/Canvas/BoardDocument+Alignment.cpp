/*
 * Lines up or evenly spaces the top-level spatial items of a selection by passing one shift per
 * item to move(), with the caller's transaction. Both operations work on copies of the items taken
 * before the first move, so a shift never depends on the ones before it. With too few items they
 * return without touching the transaction.
 */
#include <algorithm>
#include <vector>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

constexpr std::size_t kFewestToAlign = 2;
constexpr std::size_t kFewestToDistribute = 3;

// The committed top-level items of the selection, connectors left out.
std::vector<CanvasItem> arrangeable(const BoardDocument& document, const IDSet& ids) {
    std::vector<CanvasItem> result;
    for (const UUID& id : document.topLevel(ids)) {
        const CanvasItem* item = document.find(id);
        if (item && item->isSpatial()) result.push_back(*item);
    }
    return result;
}

// The shift that brings the frame's chosen edge or centre onto that of the bounds; the other axis
// stays at 0.
Size alignmentOffset(Alignment alignment, const Rect& bounds, const Rect& frame) {
    switch (alignment) {
    case Alignment::left: return {bounds.minX() - frame.minX(), 0};
    case Alignment::centerX: return {bounds.midX() - frame.midX(), 0};
    case Alignment::right: return {bounds.maxX() - frame.maxX(), 0};
    case Alignment::top: return {0, bounds.minY() - frame.minY()};
    case Alignment::centerY: return {0, bounds.midY() - frame.midY()};
    case Alignment::bottom: return {0, bounds.maxY() - frame.maxY()};
    }
    return {0, 0};
}

}  // namespace

void BoardDocument::align(const IDSet& ids, Alignment alignment, Transaction& transaction) const {
    std::vector<CanvasItem> items = arrangeable(*this, ids);
    if (items.size() < kFewestToAlign) return;
    Rect bounds = items.front().frame.standardized();
    for (const CanvasItem& item : items) bounds = bounds.united(item.frame);
    // With left edges at 10 and 40, aligning left shifts the items by 0 and -30.
    for (const CanvasItem& item : items) move({item.id}, alignmentOffset(alignment, bounds, item.frame), transaction);
}

void BoardDocument::distribute(const IDSet& ids, DistributeAxis axis, Transaction& transaction) const {
    std::vector<CanvasItem> items = arrangeable(*this, ids);
    if (items.size() < kFewestToDistribute) return;
    bool horizontal = axis == DistributeAxis::horizontal;
    auto start = [&](const Rect& frame) { return horizontal ? frame.minX() : frame.minY(); };
    auto length = [&](const Rect& frame) { return horizontal ? frame.width() : frame.height(); };
    // The cursor below needs the items in order of position; being stable, the sort keeps items
    // with equal starts in the order they were gathered.
    std::stable_sort(items.begin(), items.end(),
                     [&](const CanvasItem& a, const CanvasItem& b) { return start(a.frame) < start(b.frame); });
    double first = start(items.front().frame);
    // The end belongs to the item that starts last, even if another reaches further, so the first
    // and last items keep their places.
    double end = start(items.back().frame) + length(items.back().frame);
    double total = 0;
    for (const CanvasItem& item : items) total += length(item.frame);
    // Negative when the items are longer than the span: they then overlap evenly.
    double gap = (end - first - total) / static_cast<double>(items.size() - 1);
    double cursor = first;
    for (const CanvasItem& item : items) {
        // In that example the cursor runs 0, 40, 90, so only the middle item shifts, by 25.
        double shift = cursor - start(item.frame);
        move({item.id}, horizontal ? Size{shift, 0} : Size{0, shift}, transaction);
        cursor += length(item.frame) + gap;
    }
}

}  // namespace tesselwick
