/*
 * Places cards at the foot of a region's columns, in the order given, each in the column that
 * currently ends highest. Members that stay put set the starting height of the columns, and each
 * placed card lowers its own column for the next one. If the result reaches below the region, the
 * region grows, and then either its parent's rows are restacked or what is in the way is pushed
 * down.
 */
#include <algorithm>
#include <cmath>

#include "Canvas/BoardDocument.h"
#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

// The next free y of each column of a region. Only the columns a placement
// can reach are kept: with `reach` = members + new cards, some column below
// `reach` is always still empty, and an empty column beats every later one.
// Members beyond it only raise the region's bottom.
class ColumnBottoms {
public:
    // Both `columns` and `reach` must be at least 1, or lowest() and largest() would read from an
    // empty vector. append() ensures this by returning early on empty ids.
    ColumnBottoms(int columns, std::size_t reach, double top)
        : columns_(columns), bottoms_(std::min<std::size_t>(static_cast<std::size_t>(columns), reach), top), far_(top) {}

    void addMember(double column, double bottom) {
        // Clamped before the cast, because converting a negative or oversized double to an integer
        // is undefined. NaN passes through the clamp, so the caller has to replace it.
        const double held = std::clamp(column, 0.0, static_cast<double>(columns_ - 1));
        const auto index = static_cast<std::size_t>(held);
        if (index < bottoms_.size())
            bottoms_[index] = std::max(bottoms_[index], bottom);
        else
            far_ = std::max(far_, bottom);
    }

    // The lowest column with the smallest next free y.
    std::size_t lowest() const {
        // min_element returns the first of equal values, so ties go to the leftmost column.
        return static_cast<std::size_t>(std::min_element(bottoms_.begin(), bottoms_.end()) - bottoms_.begin());
    }
    double& operator[](std::size_t column) { return bottoms_[column]; }
    double largest() const { return std::max(far_, *std::max_element(bottoms_.begin(), bottoms_.end())); }

private:
    int columns_;
    std::vector<double> bottoms_;
    double far_;
};

}  // namespace

// `preserving` matters only when the growth ends in pushDown; restacking rows does not use it.
void BoardDocument::append(const std::vector<UUID>& ids, const UUID& regionID, const IDSet& preserving,
                           Transaction& transaction) const {
    const CanvasItem* region = transaction.find(regionID);
    if (ids.empty() || !region) return;
    const Rect before = region->frame;
    const int columns = gridColumns(*region);
    const double gap = GroupLayout::cardGap;

    std::vector<const CanvasItem*> members;
    if (auto entry = childrenByParent_.find(regionID); entry != childrenByParent_.end()) {
        const IDSet placing(ids.begin(), ids.end());
        for (const UUID& id : entry->second) {
            // Cards about to be placed must not count as occupying their old spot.
            if (placing.contains(id)) continue;
            const CanvasItem* item = transaction.find(id);
            // The child index can lag behind the transaction, so the parent is checked again on
            // the item as the transaction holds it.
            if (item && item->parentID == regionID && item->isSpatial()) members.push_back(item);
        }
    }
    ColumnBottoms bottoms(columns, members.size() + ids.size(), GroupLayout::contentTop({before.minX(), before.minY()}));
    for (const CanvasItem* member : members) {
        const double offset = member->frame.minX() - before.minX() - GroupLayout::regionPadding;
        const double column = roundHalfAwayFromZero(offset / GroupLayout::columnPitch);
        bottoms.addMember(std::isnan(column) ? 0 : column, member->frame.maxY() + gap);
    }

    for (const UUID& id : ids) {
        const std::size_t column = bottoms.lowest();
        const CanvasItem* held = transaction.find(id);
        // An id the transaction does not know still uses up a slot of the default card height.
        const double step = (held ? held->frame.height() : GroupLayout::cardSize.height) + gap;
        if (held) {
            CanvasItem item = *held;
            item.frame.origin = {GroupLayout::columnX(static_cast<int>(column), before.minX()), bottoms[column]};
            item.parentID = regionID;
            transaction.set(std::move(item));
        }
        bottoms[column] += step;
    }

    // Each column ends with a trailing gap, which is swapped for the padding. With a gap of 10 and
    // a padding of 20, a card ending at 300 leaves 310 and the region ends at 320.
    const double bottom = bottoms.largest() - gap + GroupLayout::regionPadding;
    if (!(before.maxY() < bottom)) return;  // a region never shrinks here
    std::optional<UUID> parent;
    bool isRow = false;
    transaction.update(regionID, [&](CanvasItem& item) {
        item.frame = item.frame.standardized();
        item.frame.size.height = bottom - item.frame.minY();
        parent = item.parentID;
        isRow = item.role == RegionRole::row;
    });
    if (isRow && parent)
        restackRows(*parent, std::nullopt, transaction);
    else
        pushDown(before, bottom, parent, regionID, preserving, transaction);
}

}  // namespace tesselwick
