/*
 * Builds, extends and dissolves the rows of a group, each operation running as one edit. A plan is
 * first matched against the cards the group really holds; then rows are staged, cards are given
 * their new parent and packed, and the group is restacked. Restacking comes last because the rows'
 * positions follow from their packed heights. Adding a row to a plain group goes through the
 * arranging path, and flattening is the removal of all rows.
 */
#include <algorithm>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/EditNames.h"

namespace tesselwick {

namespace {

// Builds the item only; the caller has to stage it in a transaction.
CanvasItem newRow(const CanvasItem& group, std::string title, const Rect& frame, double z) {
    CanvasItem row = CanvasItem::region(std::move(title), frame, group.color);
    row.parentID = group.id;
    row.z = z;
    row.role = RegionRole::row;
    return row;
}

// Gives what a removed row holds besides its grid cards to the row's group,
// so that nothing is left pointing at a parent that is gone.
void handOnOthers(const BoardDocument& document, const UUID& row, const UUID& group, Transaction& transaction) {
    for (const UUID& child : document.children(row, transaction))
        if (const CanvasItem* item = transaction.find(child); item && !BoardDocument::fitsGrid(*item))
            transaction.update(child, [&](CanvasItem& changed) { changed.parentID = group; });
}

// The rows of `plan` with each card kept only where the group holds it as a
// grid card and no earlier place claimed it, then a row of the leftovers.
std::vector<BoardDocument::RowPlan> claimCards(const BoardDocument& document, const UUID& group,
                                               const std::vector<BoardDocument::RowPlan>& plan) {
    // Searches the whole subtree, not just direct children, so cards inside the group's present
    // rows can be claimed as well.
    std::vector<const CanvasItem*> gridCards;
    for (const UUID& id : document.descendants(group))
        if (const CanvasItem* item = document.find(id); item && BoardDocument::fitsGrid(*item)) gridCards.push_back(item);
    IDSet unclaimed;
    for (const CanvasItem* card : gridCards) unclaimed.insert(card->id);

    std::vector<BoardDocument::RowPlan> claimed;
    // With cards a, b and d in the group and a plan of {a, b} and {b, c}, the first row keeps
    // both, the second ends up empty because b is taken and c is unknown, and d is left over. The
    // empty row stays in the plan.
    for (const BoardDocument::RowPlan& row : plan) {
        BoardDocument::RowPlan kept{row.title, {}};
        for (const UUID& id : row.cards)
            if (unclaimed.erase(id)) kept.cards.push_back(id);
        claimed.push_back(std::move(kept));
    }
    std::stable_sort(gridCards.begin(), gridCards.end(),
                     [](const CanvasItem* a, const CanvasItem* b) { return BoardDocument::readsBefore(*a, *b); });
    // With an empty plan the leftovers are the only row, so it gets no title.
    BoardDocument::RowPlan leftovers{plan.empty() ? "" : std::string(EditNames::moreRowTitle), {}};
    for (const CanvasItem* card : gridCards)
        if (unclaimed.contains(card->id)) leftovers.cards.push_back(card->id);
    if (!leftovers.cards.empty()) claimed.push_back(std::move(leftovers));
    return claimed;
}

}  // namespace

// An unknown id or an item that is not a region gives back an empty edit, and nothing is
// performed.
Edit BoardDocument::arrangeRows(const UUID& groupID, const std::vector<RowPlan>& rows, std::string name) {
    const CanvasItem* group = find(groupID);
    if (!group || group->kind != ItemKind::region) return Edit{std::move(name), {}};
    const std::vector<RowPlan> plan = claimCards(*this, groupID, rows);
    const std::vector<UUID> oldRows = rowIDs(groupID);
    const CanvasItem committed = *group;

    return perform(std::move(name), true, [&](Transaction& transaction) {
        // Opened first, so that the restacking at the end works with the expanded frame.
        if (committed.isCollapsed) setCollapsed(groupID, false, transaction);
        const double z = transaction.find(groupID)->z + 1;
        std::vector<UUID> newRows;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            // A provisional frame: packing and restackRows settle the row's place and size later.
            const Rect frame(committed.frame.minX(), committed.frame.minY() + static_cast<double>(i),
                             committed.frame.width(), kNewRowHeight);
            CanvasItem row = newRow(committed, plan[i].title, frame, z);
            newRows.push_back(row.id);
            transaction.set(row);
            for (const UUID& card : plan[i].cards)
                transaction.update(card, [&](CanvasItem& item) { item.parentID = row.id; });
            packGrid(row.id, plan[i].cards, {}, transaction);
        }
        // The grid cards already belong to new rows here, so only the other contents need a new
        // parent before the old rows go.
        for (const UUID& row : oldRows) {
            handOnOthers(*this, row, groupID, transaction);
            transaction.remove(row);
        }
        restackRows(groupID, newRows, transaction);
    });
}

std::optional<UUID> BoardDocument::addRow(const UUID& groupID, std::string title) {
    const CanvasItem* group = find(groupID);
    if (!group || group->kind != ItemKind::region) return std::nullopt;
    // A group without rows has its present cards put into an untitled first row, with the
    // requested row planned after it.
    if (!isRowsGroup(groupID)) {
        const std::vector<RowPlan> plan{{"", gridOrder(groupID)}, {std::move(title), {}}};
        arrangeRows(groupID, plan, std::string(EditNames::addRow));
        const std::vector<UUID> rows = rowIDs(groupID);
        if (rows.empty()) return std::nullopt;
        return rows.back();
    }
    const CanvasItem committed = *group;
    std::optional<UUID> added;
    perform(std::string(EditNames::addRow), true, [&](Transaction& transaction) {
        const std::vector<UUID> rows = rowIDs(groupID, transaction);
        const CanvasItem* last = rows.empty() ? nullptr : transaction.find(rows.back());
        const double y = last ? last->frame.maxY() + 1 : committed.frame.minY() + 1;
        const double z = last ? last->z : committed.z + 1;
        // The extra point puts the new row after every existing one.
        CanvasItem row = newRow(committed, std::move(title),
                                Rect(committed.frame.minX(), y, committed.frame.width(), kNewRowHeight), z);
        // Read before the row is moved into the transaction.
        added = row.id;
        transaction.set(std::move(row));
        restackRows(groupID, std::nullopt, transaction);
    });
    return added;
}

// Cards of a removed row go to the nearest staying row above it, else to the first staying row,
// else to the group itself. With rows R1, R2 and R3, removing R2 and R3 sends both sets to R1,
// while removing only R1 sends its cards to R2.
Edit BoardDocument::removeRows(const IDSet& removed, std::string name) {
    // A set, so a group that loses several rows is handled once.
    IDSet parents;
    for (const UUID& id : removed)
        if (const CanvasItem* item = find(id); item && item->parentID) parents.insert(*item->parentID);

    return perform(std::move(name), true, [&](Transaction& transaction) {
        for (const UUID& parent : parents) {
            const std::vector<UUID> rows = rowIDs(parent, transaction);
            std::vector<UUID> staying;
            std::copy_if(rows.begin(), rows.end(), std::back_inserter(staying),
                         [&](const UUID& row) { return !removed.contains(row); });
            // A parent none of whose rows is removed is left as it is.
            if (staying.size() == rows.size()) continue;
            std::vector<UUID> orphans;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (!removed.contains(rows[i])) continue;
                // Read while the row is still staged, because the cards' order is needed after it
                // is gone.
                const std::vector<UUID> cards = cardOrder(rows[i], transaction);
                handOnOthers(*this, rows[i], parent, transaction);
                transaction.remove(rows[i]);
                std::optional<UUID> target;
                // Tests before it decrements, so the unsigned index stops at 0 without wrapping:
                // from i = 2 it visits 1, then 0.
                for (std::size_t above = i; above-- > 0 && !target;)
                    if (!removed.contains(rows[above])) target = rows[above];
                if (!target && !staying.empty()) target = staying.front();
                if (!target) {
                    orphans.insert(orphans.end(), cards.begin(), cards.end());
                    continue;
                }
                // Taken before the cards change parent; afterwards they would be listed here
                // already and then appended a second time. The target's own cards come first: a, b
                // plus c gives a, b, c.
                std::vector<UUID> order = cardOrder(*target, transaction);
                order.insert(order.end(), cards.begin(), cards.end());
                for (const UUID& card : cards)
                    transaction.update(card, [&](CanvasItem& item) { item.parentID = *target; });
                packGrid(*target, order, {}, transaction);
            }
            if (!staying.empty()) {
                restackRows(parent, staying, transaction);
                continue;
            }
            // No row is left, so the cards become direct children of the group, in the order of
            // their former rows, and are packed as one grid.
            for (const UUID& card : orphans)
                transaction.update(card, [&](CanvasItem& item) { item.parentID = parent; });
            repackGrid(parent, orphans, {}, transaction);
        }
    });
}

// Every row is in the set, so removeRows ends on its path without staying rows. A group without
// rows yields an empty set and no change.
Edit BoardDocument::flattenRows(const UUID& group) {
    const std::vector<UUID> rows = rowIDs(group);
    return removeRows(IDSet(rows.begin(), rows.end()), std::string(EditNames::backToGrid));
}

}  // namespace tesselwick
