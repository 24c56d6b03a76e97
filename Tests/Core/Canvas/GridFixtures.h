#pragma once

#include "BoardFixtures.h"

namespace tesselwick::testing {

inline CanvasItem noteItem(Rect frame, std::optional<UUID> parent = std::nullopt) {
    CanvasItem item;
    item.id = UUID::random();
    item.kind = ItemKind::note;
    item.frame = frame;
    item.parentID = parent;
    item.text = "Note";
    return item;
}

inline CanvasItem labelItem(Rect frame, std::optional<UUID> parent = std::nullopt) {
    CanvasItem item = noteItem(frame, parent);
    item.kind = ItemKind::label;
    return item;
}

inline CanvasItem rowItem(Rect frame, const UUID& group, std::string title = "Row") {
    CanvasItem item = CanvasItem::region(std::move(title), frame, std::nullopt);
    item.parentID = group;
    item.role = RegionRole::row;
    return item;
}

inline CanvasItem sized(CanvasItem item, double height) {
    item.frame.size.height = height;
    return item;
}

// A UUID with the given text, for tests that need a known id order.
inline UUID idFrom(const char* text) { return *UUID::parse(text); }

// The items followed by more, for building a board from several lists.
inline std::vector<CanvasItem> joined(std::vector<CanvasItem> items, const std::vector<CanvasItem>& more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

inline Rect frameIn(const Transaction& transaction, const CanvasItem& item) {
    return transaction.find(item.id)->frame;
}

}  // namespace tesselwick::testing
