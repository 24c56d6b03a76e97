/*
 * Reorders the cards of a grid region, or the top-level regions of the board, by one rule: the
 * named ids come first and the rest follow in reading order. Cards are repacked through
 * repackGrid, while regions are moved into rows starting at the top left of the area they already
 * cover. When there is nothing to arrange, an empty edit comes back without a call to perform.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

// The leading ids that are in `pool`, each once, then the rest of `pool` in its order.
std::vector<UUID> leadingFirst(const std::vector<UUID>& leading, const std::vector<UUID>& pool) {
    IDSet inPool(pool.begin(), pool.end());
    IDSet taken;
    std::vector<UUID> order;
    // With leading c, x, c, a and a pool of a, b, c, d, the order becomes c, a, b, d.
    for (const UUID& id : leading)
        if (inPool.contains(id) && taken.insert(id).second) order.push_back(id);
    for (const UUID& id : pool)
        if (!taken.contains(id)) order.push_back(id);
    return order;
}

int groupsPerRow(std::optional<int> perRow, std::size_t count) {
    // Without a given count the block is roughly square: 10 groups give 4 per row, so rows of 4, 4
    // and 2. The result is used as a divisor, so zero and negative counts are raised to 1.
    int k = perRow ? *perRow : clampToInt(std::ceil(std::sqrt(static_cast<double>(count))));
    return std::max(k, 1);
}

}  // namespace

Edit BoardDocument::reorderCards(const UUID& region, const std::vector<UUID>& leading, std::string name) {
    if (!isGridRegion(region)) return Edit{std::move(name), {}};
    const std::vector<UUID> order = gridOrder(region);
    const std::vector<UUID> reordered = leadingFirst(leading, order);
    if (reordered == order) return Edit{std::move(name), {}};
    return perform(std::move(name), true,
                   [&](Transaction& transaction) { repackGrid(region, reordered, {}, transaction); });
}

Edit BoardDocument::arrangeGroups(const std::vector<UUID>& leading, std::optional<int> perRow, std::string name) {
    std::vector<const CanvasItem*> groups;
    for (const auto& [id, item] : items_)
        if (item.kind == ItemKind::region && !item.parentID && item.role != RegionRole::inbox) groups.push_back(&item);
    if (groups.empty()) return Edit{std::move(name), {}};
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CanvasItem* a, const CanvasItem* b) { return readsBefore(*a, *b); });
    std::vector<UUID> inReadingOrder;
    std::vector<Rect> frames;
    for (const CanvasItem* group : groups) {
        inReadingOrder.push_back(group->id);
        frames.push_back(group->frame);
    }
    const std::vector<UUID> order = leadingFirst(leading, inReadingOrder);
    const std::size_t k = static_cast<std::size_t>(groupsPerRow(perRow, order.size()));
    // Safe to dereference, as the empty case has already returned.
    const Rect bounds = *Rect::unionOf(frames);

    return perform(std::move(name), true, [&](Transaction& transaction) {
        double x = bounds.minX(), y = bounds.minY(), rowHeight = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Rect frame = items_.at(order[i]).frame;
            if (i > 0 && i % k == 0) {
                x = bounds.minX();
                y += rowHeight + kGroupGap;
                rowHeight = 0;
            }
            // move takes a distance rather than a target, hence the subtraction of the group's
            // committed corner.
            move({order[i]}, Size{x - frame.minX(), y - frame.minY()}, transaction);
            x += frame.width() + kGroupGap;
            // The tallest group sets the row's height. With heights 100 and 300 in a row, the next
            // row starts 300 plus the gap further down.
            rowHeight = std::max(rowHeight, frame.height());
        }
    });
}

}  // namespace tesselwick
