/*
 * Finds the rows and cards of a group and stacks the rows inside its frame. Lookups come in two
 * forms: one reads the committed board, the other takes a transaction and also sees staged
 * changes. Code in the middle of an edit needs the second, or it would miss rows and cards just
 * moved. Restacking uses it to place the rows one below the other, pack each one's cards, fit the
 * group's height and push neighbours down if the group grew.
 */
#include <algorithm>
#include <cmath>

#include "Canvas/BoardDocument.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

// A row narrower or wider than its group by this much or less keeps its width.
constexpr double kWidthTolerance = 0.5;

bool isRow(const CanvasItem& item) { return item.role == RegionRole::row; }

// Sorts ids already in id order by their items' tops; equal tops keep id order.
void sortByTop(std::vector<const CanvasItem*>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CanvasItem* a, const CanvasItem* b) { return a->frame.minY() < b->frame.minY(); });
}

std::vector<UUID> idsOf(const std::vector<const CanvasItem*>& items) {
    std::vector<UUID> ids;
    ids.reserve(items.size());
    for (const CanvasItem* item : items) ids.push_back(item->id);
    return ids;
}

}  // namespace

// A single row among the direct children is enough. Only the committed board is consulted, so rows
// staged in an open transaction do not count.
bool BoardDocument::isRowsGroup(const UUID& id) const {
    auto entry = childrenByParent_.find(id);
    if (entry == childrenByParent_.end()) return false;
    return std::any_of(entry->second.begin(), entry->second.end(), [&](const UUID& child) {
        const CanvasItem* item = find(child);
        return item && isRow(*item);
    });
}

std::vector<UUID> BoardDocument::rowIDs(const UUID& group) const {
    std::vector<const CanvasItem*> rows;
    auto entry = childrenByParent_.find(group);
    if (entry != childrenByParent_.end())
        for (const UUID& child : entry->second)
            if (const CanvasItem* item = find(child); item && isRow(*item)) rows.push_back(item);
    sortByTop(rows);
    return idsOf(rows);
}

std::vector<UUID> BoardDocument::rowIDs(const UUID& group, const Transaction& transaction) const {
    std::vector<const CanvasItem*> rows;
    for (const UUID& child : children(group, transaction))
        if (const CanvasItem* item = transaction.find(child); item && isRow(*item)) rows.push_back(item);
    sortByTop(rows);
    return idsOf(rows);
}

std::vector<UUID> BoardDocument::children(const UUID& id, const Transaction& transaction) const {
    // The committed children plus whatever the transaction has staged under the id.
    std::vector<UUID> result;
    // Committed children are checked again through the transaction, which may have removed them or
    // given them another parent.
    auto isChild = [&](const UUID& candidate) {
        const CanvasItem* item = transaction.find(candidate);
        return item && item->parentID == id;
    };
    auto entry = childrenByParent_.find(id);
    if (entry != childrenByParent_.end())
        for (const UUID& child : entry->second)
            if (isChild(child)) result.push_back(child);
    const std::size_t committedCount = result.size();
    // Adds items that are new or come from another parent. Ids in the committed child set were
    // dealt with above and would otherwise appear twice.
    for (const auto& [staged, change] : transaction.pending()) {
        const bool committedChild = entry != childrenByParent_.end() && entry->second.contains(staged);
        if (!committedChild && change.after && change.after->parentID == id) result.push_back(staged);
    }
    // sortByTop relies on id order to settle equal tops, so appended ids have to be sorted in.
    if (result.size() > committedCount) std::sort(result.begin(), result.end());
    return result;
}

std::vector<UUID> BoardDocument::cardOrder(const UUID& region, const Transaction& transaction) const {
    std::vector<const CanvasItem*> cards;
    for (const UUID& child : children(region, transaction))
        if (const CanvasItem* item = transaction.find(child); item && fitsGrid(*item)) cards.push_back(item);
    std::stable_sort(cards.begin(), cards.end(),
                     [](const CanvasItem* a, const CanvasItem* b) { return readsBefore(*a, *b); });
    return idsOf(cards);
}

// A grid region under the point is the target itself; in a rows group one of its rows is chosen,
// even if the point lies in none of them.
std::optional<UUID> BoardDocument::gridTarget(Point point, const IDSet& excluding) const {
    const std::optional<CanvasItem> target = region(point, excluding);
    if (!target) return std::nullopt;
    if (isGridRegion(target->id)) return target->id;
    if (!isRowsGroup(target->id)) return std::nullopt;
    // The row nearest vertically; negative inside a row; the upper row wins a tie.
    std::optional<UUID> best;
    double bestDistance = 0;
    for (const UUID& rowID : rowIDs(target->id)) {
        const CanvasItem* row = find(rowID);
        if (!row) continue;
        // Distance from the row's middle less half its height. For a row from y 100 to 200, a
        // point at 120 gives 30 - 50 = -20, and one at 230 gives 80 - 50 = 30, its distance from
        // the lower edge.
        const double distance = std::abs(row->frame.midY() - point.y) - row->frame.height() * 0.5;
        if (!best || distance < bestDistance) {
            best = rowID;
            bestDistance = distance;
        }
    }
    return best;
}

// Stacks the rows in the given order, or by their present tops when there is none. Ids the
// transaction no longer holds are skipped.
void BoardDocument::restackRows(const UUID& groupID, const std::optional<std::vector<UUID>>& order,
                                Transaction& transaction) const {
    const CanvasItem* group = transaction.find(groupID);
    if (!group) return;
    // Copied, because the group is updated below while the old frame is still needed for the width
    // and for pushing neighbours.
    const Rect before = group->frame;
    const std::optional<UUID> groupParent = group->parentID;
    const std::vector<UUID> rows = order ? *order : rowIDs(groupID, transaction);

    double y = before.minY() + rowsTopInset;
    for (const UUID& rowID : rows) {
        const CanvasItem* row = transaction.find(rowID);
        if (!row) continue;
        // Row and cards shift by the same amount, which keeps the cards' places within the row.
        // With the group's left edge at 0 and y at 200, a row at (10, 300) moves by (-10, -100).
        const double dx = before.minX() - row->frame.minX();
        const double dy = y - row->frame.minY();
        if (dx != 0 || dy != 0) {
            // The row and its own cards; anything nested deeper stays.
            std::vector<UUID> shifted = children(rowID, transaction);
            shifted.push_back(rowID);
            for (const UUID& id : shifted)
                if (const CanvasItem* item = transaction.find(id))
                    transaction.setOrigin(*item, {item->frame.origin.x + dx, item->frame.origin.y + dy});
        }
        if (std::abs(transaction.find(rowID)->frame.width() - before.width()) > kWidthTolerance) {
            transaction.update(rowID, [&](CanvasItem& item) {
                item.frame = item.frame.standardized();
                item.frame.size.width = before.width();
            });
        }
        // Packed after the move and the new width, since the packed frame's bottom is where the
        // next row starts. Rows therefore touch, with no gap between them.
        packGrid(rowID, cardOrder(rowID, transaction), {}, transaction);
        if (const CanvasItem* packed = transaction.find(rowID)) y = packed->frame.maxY();
    }

    // For a group top at 100 and a last row ending at 500, this is 400 plus the bottom inset. The
    // minimum keeps a group with few or no rows from shrinking below an empty region's height.
    const double height = std::max(y - before.minY() + rowsBottomInset, GroupLayout::emptyRegionHeight);
    transaction.update(groupID, [&](CanvasItem& item) {
        item.frame = item.frame.standardized();
        item.frame.size.height = height;
    });
    // Only growth moves the neighbours; when the group shrinks they stay where they are.
    if (height > before.height())
        pushDown(before, before.minY() + height, groupParent, groupID, {}, transaction);
}

}  // namespace tesselwick
