/*
 * Opens a collapsed region clear of its siblings, moves cards into an existing region and gathers
 * cards into a new one. Moving and grouping follow the same path: filter the ids against the
 * committed board, note the parents the cards are about to leave, then stage new parents and
 * origins in one transaction and close up the regions left behind. That closing step comes last
 * because it reads the staged parents to see what remains. When no card qualifies, both return
 * before anything is staged.
 */
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Canvas/ItemKindTraits.h"
#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

// Tidies the regions that cards have just left: an emptied Inbox goes, an open
// grid region closes up in its reading order. Others are left as they are.
void closeUp(const BoardDocument& document, const IDSet& regions, Transaction& transaction) {
    for (const UUID& id : regions) {  // in id text order
        const CanvasItem* region = transaction.find(id);
        if (!region) continue;
        // Read through the transaction, so cards already staged into another region no longer
        // count; without it an Inbox just emptied would still look full.
        std::vector<UUID> order = document.gridOrder(id, {}, &transaction);
        if (region->role == RegionRole::inbox) {
            if (order.empty()) transaction.remove(id);
        } else if (document.isGridRegion(id) && !region->isCollapsed) {
            document.repackGrid(id, order, {}, transaction);
        }
    }
}

// The region itself and the regions above it: moving any of them into it would
// make the board's parents a cycle.
IDSet selfAndAncestors(const BoardDocument& document, const UUID& region) {
    IDSet chain{region};
    const CanvasItem* item = document.find(region);
    // A parent met twice ends the walk and the depth limit bounds it too, so a damaged board
    // cannot loop here. For a row R in a top-level group G the result is {R, G}.
    for (int depth = 0; item && item->parentID && depth < BoardDocument::kMaxNestingDepth; ++depth) {
        if (!chain.insert(*item->parentID).second) break;
        item = document.find(*item->parentID);
    }
    return chain;
}

// Reads the committed board, not a transaction. Top-level cards add nothing, and cards that share
// a parent add it once.
IDSet parentsOf(const BoardDocument& document, const std::vector<UUID>& ids) {
    IDSet parents;
    for (const UUID& id : ids)
        if (const CanvasItem* item = document.find(id); item && item->parentID) parents.insert(*item->parentID);
    return parents;
}

// Where cards moved into a collapsed region wait: on one of its grid cards, or
// on the first card slot it will have once opened.
Point collapsedSlot(const BoardDocument& document, const CanvasItem& target) {
    auto children = document.childrenByParent().find(target.id);
    if (children != document.childrenByParent().end())
        for (const UUID& id : children->second)
            if (const CanvasItem* child = document.find(id); child && BoardDocument::fitsGrid(*child))
                return child->frame.origin;
    // With no grid card to borrow from, the opened frame is taken as centred on the collapsed one.
    // For a centre of (100, 100) and an opened size of 300 by 200 its corner is (-50, 0); the
    // padding is then added to both coordinates and the header height to y.
    Size opened = target.expandedSize.value_or(target.frame.size);
    Point center = target.frame.center();
    return {roundHalfAwayFromZero(center.x - opened.width * 0.5) + GroupLayout::regionPadding,
            roundHalfAwayFromZero(center.y - opened.height * 0.5) + GroupLayout::headerHeight +
                GroupLayout::regionPadding};
}

}  // namespace

void BoardDocument::expand(const UUID& id, Transaction& transaction) const {
    const CanvasItem* region = transaction.find(id);
    if (!region || region->kind != ItemKind::region || !region->isCollapsed) return;
    const std::optional<UUID> parent = region->parentID;
    setCollapsed(id, false, transaction);
    // Looked up again so that the frame below is the opened one that setCollapsed staged.
    region = transaction.find(id);
    if (!region) return;
    const Rect opened = region->frame;

    const std::vector<UUID> inside = descendants(id);
    const IDSet insideSet(inside.begin(), inside.end());
    std::vector<Rect> obstacles;
    // Only siblings are obstacles. Ids come from the committed table but parents and frames from
    // the transaction, so moves staged earlier in the edit count, while items created in it do
    // not.
    for (const auto& [otherID, committed] : items_) {
        if (otherID == id || insideSet.contains(otherID)) continue;
        const CanvasItem* other = transaction.find(otherID);
        if (!other || !other->isSpatial() || other->parentID != parent) continue;
        obstacles.push_back(other->frame);
    }
    const Rect free = GroupLayout::nearestFreeRect(opened, obstacles, kExpandClearance);
    const double dx = free.minX() - opened.minX();
    const double dy = free.minY() - opened.minY();
    if (dx == 0 && dy == 0) return;
    transaction.update(id, [&](CanvasItem& item) { item.frame = item.frame.offsetBy(dx, dy); });
    // The contents take the region's own offset, which keeps their places inside it: if the free
    // spot starts 240 further right, both shift by 240.
    for (const UUID& inner : inside)
        transaction.update(inner, [&](CanvasItem& item) { item.frame = item.frame.offsetBy(dx, dy); });
}

Edit BoardDocument::moveCards(const std::vector<UUID>& ids, const UUID& targetID, std::string name) {
    // A rows group hands the cards on to its bottom row. The ids seen stop the
    // descent on a damaged board whose rows form a cycle of parents.
    UUID target = targetID;
    IDSet descended;
    std::vector<UUID> kept;
    for (;;) {
        const CanvasItem* region = find(target);
        if (!region || region->kind != ItemKind::region) return Edit{std::move(name), {}};
        // Filtered afresh for each target. A card in the bottom row passes while the target is the
        // group, its parent being the row, but drops out once the target is that row; if no other
        // card is left, the result is an empty edit.
        kept.clear();
        const IDSet enclosing = selfAndAncestors(*this, target);
        for (const UUID& id : ids) {
            const CanvasItem* item = find(id);
            if (item && !enclosing.contains(id) && item->parentID != target) kept.push_back(id);
        }
        if (kept.empty()) return Edit{std::move(name), {}};
        if (!isRowsGroup(target) || descended.size() >= kMaxNestingDepth) break;
        const std::vector<UUID> rows = rowIDs(target);
        if (rows.empty() || !descended.insert(target).second || descended.contains(rows.back())) break;
        target = rows.back();
    }

    // The target is never among these, since the last filtering dropped cards already in it;
    // closing up therefore leaves the new arrivals alone.
    const IDSet oldParents = parentsOf(*this, kept);
    const CanvasItem& region = items_.at(target);
    return perform(std::move(name), true, [&](Transaction& transaction) {
        if (region.isCollapsed) {
            // All the cards wait at one shared point, and no layout is run while the region is
            // closed.
            const Point slot = collapsedSlot(*this, region);
            for (const UUID& id : kept)
                transaction.update(id, [&](CanvasItem& item) {
                    item.parentID = target;
                    item.frame.origin = slot;
                });
        } else {
            append(kept, target, {}, transaction);
        }
        closeUp(*this, oldParents, transaction);
    });
}

std::optional<UUID> BoardDocument::makeGroup(std::string title, const std::vector<UUID>& ids,
                                             std::optional<CanvasColor> color, std::string name) {
    std::vector<UUID> kept;
    for (const UUID& id : ids)
        if (const CanvasItem* item = find(id); item && traits(item->kind).joinsNewGroup)
            kept.push_back(id);
    if (kept.empty()) return std::nullopt;
    const IDSet oldParents = parentsOf(*this, kept);

    const IDSet keptSet(kept.begin(), kept.end());
    std::vector<Rect> content;
    // The new group is placed clear of the top-level items that stay; the cards being grouped are
    // left out because they are about to move.
    for (const auto& [id, item] : items_)
        if (!item.parentID && item.isSpatial() && !keptSet.contains(id)) content.push_back(item.frame);
    Point anchor{0, 0};
    // To the right of that content and level with its top: bounds ending at x 900 and starting at
    // y 40 give (900 + kGroupGap, 40). With nothing else on the board the group starts at (0, 0).
    if (std::optional<Rect> bounds = Rect::unionOf(content)) anchor = {bounds->maxX() + kGroupGap, bounds->minY()};

    std::unordered_map<UUID, Size> sizes;
    for (const UUID& id : kept) sizes.insert_or_assign(id, items_.at(id).frame.size);
    const LayoutGroup group{title, kept, std::nullopt};
    const LayoutResult layout = GroupLayout::layout(std::span(&group, 1), sizes, anchor);
    if (layout.regions.empty()) return std::nullopt;

    CanvasItem region = CanvasItem::region(std::move(title), layout.regions.front().frame,
                                           color.value_or(layout.regions.front().color));
    region.z = kNewGroupZ;
    perform(std::move(name), true, [&](Transaction& transaction) {
        transaction.set(region);
        for (const UUID& id : kept) transaction.update(id, [&](CanvasItem& item) { item.parentID = region.id; });
        for (const auto& [id, origin] : layout.origins)
            transaction.update(id, [&](CanvasItem& item) { item.frame.origin = origin; });
        closeUp(*this, oldParents, transaction);
    });
    return region.id;
}

}  // namespace tesselwick
