#include "Canvas/BoardDocument.h"
#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

// A group's header band: its title and the padding under it, where cards start.
constexpr double kHeaderBand = GroupLayout::headerHeight + GroupLayout::regionPadding;

// Raises each enclosing group's top until the region inside starts below its
// header band, so the two titles never meet. Rows keep the places their group
// stacks them in.
void clearParentHeaders(const UUID& region, Transaction& transaction) {
    const CanvasItem* inner = transaction.find(region);
    for (int level = 0; inner && inner->parentID && level < BoardDocument::kMaxNestingDepth; ++level) {
        const CanvasItem* parent = transaction.find(*inner->parentID);
        if (!parent || parent->kind != ItemKind::region || parent->role == RegionRole::row) return;
        const double top = inner->frame.standardized().minY() - kHeaderBand;
        const Rect frame = parent->frame.standardized();
        if (frame.minY() <= top) return;
        const UUID id = parent->id;
        transaction.update(id, [&](CanvasItem& item) {
            item.frame = Rect(frame.minX(), top, frame.width(), frame.maxY() - top);
        });
        inner = transaction.find(id);
    }
}

}  // namespace

UUID BoardDocument::createRegion(std::string title, const Rect& frame, CanvasColor color,
                                 Transaction& transaction, const IDSet& excluding) const {
    std::optional<CanvasItem> parent = region(frame.center(), excluding);
    CanvasItem made = CanvasItem::region(std::move(title), frame, color);
    made.parentID = parent ? std::optional(parent->id) : std::nullopt;
    made.z = kRegionStackingBase + (parent ? depth(parent->id) + 1 : 0);
    transaction.set(made);
    // Adopts committed siblings only: items new in this transaction, and
    // items inside collapsed regions, stay where they are.
    for (const CanvasItem& sibling : visibleItems(frame)) {
        if (sibling.parentID != made.parentID || !frame.contains(sibling.frame)) continue;
        transaction.update(sibling.id, [&](CanvasItem& item) { item.parentID = made.id; });
    }
    clearParentHeaders(made.id, transaction);
    return made.id;
}

void BoardDocument::setCollapsed(const UUID& id, bool collapsed, Transaction& transaction) const {
    const CanvasItem* current = transaction.find(id);
    if (!current || current->kind != ItemKind::region || current->isCollapsed == collapsed) return;
    CanvasItem changed = *current;
    Point center = current->frame.center();
    Size currentSize{current->frame.width(), current->frame.height()};
    Size size = currentSize;
    if (collapsed) {
        changed.expandedSize = currentSize;
        size = CanvasItem::collapsedRegionSize;
    } else if (current->expandedSize) {
        // Kept after opening; the next collapse replaces it.
        size = *current->expandedSize;
    }
    changed.frame = Rect(roundHalfAwayFromZero(center.x - size.width / 2),
                         roundHalfAwayFromZero(center.y - size.height / 2), size.width, size.height);
    changed.isCollapsed = collapsed;
    transaction.set(std::move(changed));
}

}  // namespace tesselwick
