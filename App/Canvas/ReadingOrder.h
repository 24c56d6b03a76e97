#pragma once

#include <algorithm>
#include <vector>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

// Items in reading order, then by id, so that items at one place keep one order.
inline void sortInReadingOrder(std::vector<const CanvasItem*>& items) {
    std::sort(items.begin(), items.end(), [](const CanvasItem* a, const CanvasItem* b) {
        if (BoardDocument::readsBefore(*a, *b)) return true;
        if (BoardDocument::readsBefore(*b, *a)) return false;
        return a->id < b->id;
    });
}

}  // namespace tesselwick
