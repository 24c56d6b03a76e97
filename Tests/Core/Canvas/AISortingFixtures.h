#pragma once

#include <optional>

#include "Core/Canvas/BoardFixtures.h"

namespace tesselwick::testing {

// Items for the AI sorting queries: numbered, with parents given by number.
// Frames do not matter to these queries, so all items share one.

inline std::optional<UUID> parentNumbered(std::optional<int> parent) {
    return parent ? std::optional<UUID>(numberedID(*parent)) : std::nullopt;
}

inline CanvasItem fileIn(int n, std::optional<int> parent = std::nullopt) {
    return numberedFile(n, Rect(0, 0, 200, 214), parentNumbered(parent));
}

inline CanvasItem regionIn(int n, bool generated, std::optional<int> parent = std::nullopt,
                           std::optional<RegionRole> role = std::nullopt) {
    CanvasItem item = numberedRegion(n, Rect(0, 0, 800, 800), role);
    item.isGenerated = generated;
    item.parentID = parentNumbered(parent);
    return item;
}

inline CanvasItem noteIn(int n, std::optional<int> parent = std::nullopt) {
    CanvasItem item = fileIn(n, parent);
    item.kind = ItemKind::note;
    item.path.reset();
    item.text = "Note";
    return item;
}

inline CanvasItem protectedBy(CanvasItem item, std::optional<bool> flag = true) {
    item.excludesAISorting = flag;
    return item;
}

inline CanvasItem collapsed(CanvasItem item) {
    item.isCollapsed = true;
    return item;
}

}  // namespace tesselwick::testing
