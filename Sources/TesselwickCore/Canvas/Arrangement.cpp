#include "Canvas/Arrangement.h"

#include <algorithm>
#include <cstdio>

#include "Foundation/FNV1a.h"
#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

// Rounded halves away from zero; a value beyond the 64-bit range (which stored
// JSON cannot hold anyway) is clamped, NaN counts as 0.
std::string roundedText(double value) { return std::to_string(clampToInt64(roundHalfAwayFromZero(value))); }

std::string frameText(const Rect& frame) {
    return roundedText(frame.minX()) + "," + roundedText(frame.minY()) + "," + roundedText(frame.width()) + "," +
           roundedText(frame.height());
}

void addItem(FNV1a& hash, const CanvasItem& item) {
    hash.add(item.id.text());
    hash.add(frameText(item.frame));
    hash.add(item.parentID ? item.parentID->text() : "-");
    hash.add(item.text.value_or(""));
    hash.add(item.isCollapsed ? "c" : "o");
    if (item.color) hash.add(canvasColorText(*item.color));
}

}  // namespace

std::vector<CanvasItem> Arrangement::of(const ItemMap& items) {
    std::vector<CanvasItem> arrangement;
    arrangement.reserve(items.size());
    // The map is keyed by id, so it already iterates in id text order.
    for (const auto& [id, item] : items) {
        arrangement.push_back(item);
        arrangement.back().bookmark.reset();
    }
    return arrangement;
}

std::string Arrangement::fingerprint(const std::vector<CanvasItem>& items) {
    std::vector<const CanvasItem*> sorted;
    sorted.reserve(items.size());
    for (const CanvasItem& item : items) sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CanvasItem* a, const CanvasItem* b) { return a->id < b->id; });
    FNV1a hash;
    for (const CanvasItem* item : sorted) addItem(hash, *item);
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(hash.value()));
    return text;
}

}  // namespace tesselwick
