/*
 * Builds canvas items and a move edit for board tests. Each item gets its own id or path from
 * UUID::random, so fixtures don't collide; parents and connector ends are given by id, so the
 * items they name have to be made first.
 */
#pragma once

#include "Canvas/BoardDocument.h"

namespace tesselwick::testing {

inline CanvasItem card(double x, double y, std::optional<UUID> parent = std::nullopt, double z = 0) {
    CanvasItem item = CanvasItem::file("/files/" + UUID::random().text(), {x, y}, CanvasItem::fileCardSize);
    item.parentID = parent;
    item.z = z;
    return item;
}

inline CanvasItem regionItem(Rect frame, std::optional<UUID> parent = std::nullopt, bool collapsed = false) {
    CanvasItem item = CanvasItem::region("Group", frame, CanvasColor::blue);
    item.parentID = parent;
    item.isCollapsed = collapsed;
    return item;
}

inline CanvasItem connectorItem(const UUID& from, const UUID& to) {
    CanvasItem item;
    item.id = UUID::random();
    item.kind = ItemKind::connector;
    item.frame = Rect(0, 0, 10, 10);
    item.fromID = from;
    item.toID = to;
    return item;
}

// Moves an item by (dx, dy) in a transaction.
inline BoardDocument::EditBody moveBy(const UUID& id, double dx, double dy) {
    // The outer lambda copies id, dx and dy, because the edit may run after the arguments are
    // gone. The inner one may use references.
    return [=](Transaction& t) { t.update(id, [&](CanvasItem& item) { item.frame = item.frame.offsetBy(dx, dy); }); };
}

}  // namespace tesselwick::testing
