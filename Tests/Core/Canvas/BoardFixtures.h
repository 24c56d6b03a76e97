#pragma once

#include <cstdio>

#include "Canvas/BoardDocument.h"

namespace tesselwick::testing {

// 00000000-0000-0000-0000-<n in twelve digits>: fixed ids whose text order follows n.
// An id list the document gives, as a set to compare with.
inline IDSet asSet(const std::vector<UUID>& ids) { return IDSet(ids.begin(), ids.end()); }

inline UUID numberedID(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return *UUID::parse(text);
}

// A file card with id n at "/files/<n>.txt".
inline CanvasItem numberedFile(int n, Rect frame, std::optional<UUID> parent = std::nullopt) {
    CanvasItem item;
    item.id = numberedID(n);
    item.kind = ItemKind::file;
    item.frame = frame;
    item.parentID = parent;
    item.path = "/files/" + std::to_string(n) + ".txt";
    return item;
}

// A blue region with id n titled "Group <n>", beneath cards.
inline CanvasItem numberedRegion(int n, Rect frame, std::optional<RegionRole> role = std::nullopt) {
    CanvasItem item;
    item.id = numberedID(n);
    item.kind = ItemKind::region;
    item.frame = frame;
    item.z = -1;
    item.text = "Group " + std::to_string(n);
    item.color = CanvasColor::blue;
    item.role = role;
    return item;
}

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
    return [=](Transaction& t) { t.update(id, [&](CanvasItem& item) { item.frame = item.frame.offsetBy(dx, dy); }); };
}

}  // namespace tesselwick::testing
