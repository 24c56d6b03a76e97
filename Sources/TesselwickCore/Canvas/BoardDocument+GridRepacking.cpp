#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Foundation/Numeric.h"
#include "Layout/GroupLayout.h"

namespace tesselwick {

namespace {

// Width changes this small are left alone by a column change.
constexpr double kWidthTolerance = 0.5;

bool isRowWithParent(const CanvasItem& item) { return item.role == RegionRole::row && item.parentID; }

// A frame shrunk by a point on every side shares area with `other`. A frame
// 2 points or less across shrinks to nothing, never to a flipped rectangle.
bool shrunkIntersects(const Rect& frame, const Rect& other) {
    const Rect shrunk = frame.standardized();
    if (shrunk.width() <= 2 || shrunk.height() <= 2) return false;
    return shrunk.insetBy(1, 1).intersects(other);
}

// Two frames overlap when one, shrunk by a point on every side, still shares
// area with the other; touching or hairline overlaps do not count.
bool overlaps(const Rect& a, const Rect& b) { return shrunkIntersects(a, b) || shrunkIntersects(b, a); }

// Sorts (cell, frame index) entries as std::sort would. Entries arrive in
// frame order, so a stable count over the cells of a compact grid, the usual
// case, gives the same order in linear time.
void sortByCell(std::vector<std::pair<std::uint64_t, std::uint32_t>>& entries) {
    constexpr std::size_t kMostCellsPerEntry = 4;
    if (entries.empty()) return;
    auto xOf = [](std::uint64_t key) { return key >> 32; };
    auto yOf = [](std::uint64_t key) { return key & 0xffffffffu; };
    std::uint64_t x0 = xOf(entries[0].first), x1 = x0, y0 = yOf(entries[0].first), y1 = y0;
    for (const auto& [key, index] : entries) {
        x0 = std::min(x0, xOf(key));
        x1 = std::max(x1, xOf(key));
        y0 = std::min(y0, yOf(key));
        y1 = std::max(y1, yOf(key));
    }
    const std::uint64_t height = y1 - y0 + 1;
    const std::uint64_t width = x1 - x0 + 1;
    const std::uint64_t limit = kMostCellsPerEntry * entries.size() + 1024;
    if (width > limit || height > limit || width * height > limit) {
        std::sort(entries.begin(), entries.end());
        return;
    }
    // Keys order by x, then y: the dense slot does the same.
    auto slot = [&](std::uint64_t key) { return (xOf(key) - x0) * height + (yOf(key) - y0); };
    std::vector<std::uint32_t> starts(width * height + 1, 0);
    for (const auto& entry : entries) ++starts[slot(entry.first) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    std::vector<std::pair<std::uint64_t, std::uint32_t>> sorted(entries.size());
    for (const auto& entry : entries) sorted[starts[slot(entry.first)]++] = entry;
    entries = std::move(sorted);
}

// Whether any two of the frames overlap. Frames are listed under the cells of
// a coarse grid they cover and compared only with frames sharing a cell (two
// frames that share area share a cell), so a grid of cards costs a few
// comparisons per card however wide it is.
bool anyOverlap(std::vector<Rect> frames) {
    constexpr double kCell = 256;
    constexpr std::int64_t kMostCells = 1024;  // larger frames are compared with every frame
    std::vector<Rect> unbucketed;              // non-finite or huge frames
    std::erase_if(frames, [&](const Rect& frame) {
        if (frame.isFinite()) return false;
        unbucketed.push_back(frame);
        return true;
    });

    struct CellRange {
        std::int64_t x0, x1, y0, y1;
    };
    auto cell = [](double value) { return static_cast<std::int64_t>(clampToInt(std::floor(value / kCell))); };
    std::vector<std::pair<std::uint64_t, std::uint32_t>> cellEntries;  // (cell, frame index)
    cellEntries.reserve(frames.size() * 2);
    std::vector<Rect> bucketed;
    bucketed.reserve(frames.size());
    for (const Rect& given : frames) {
        const Rect frame = given.standardized();
        const CellRange range{cell(frame.minX()), cell(frame.maxX()), cell(frame.minY()), cell(frame.maxY())};
        if ((range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kMostCells) {
            unbucketed.push_back(given);
            continue;
        }
        const auto index = static_cast<std::uint32_t>(bucketed.size());
        bucketed.push_back(given);
        for (std::int64_t x = range.x0; x <= range.x1; ++x) {
            for (std::int64_t y = range.y0; y <= range.y1; ++y) {
                const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                                 static_cast<std::uint32_t>(y);
                cellEntries.emplace_back(key, index);
            }
        }
    }
    sortByCell(cellEntries);
    for (std::size_t start = 0; start < cellEntries.size();) {
        std::size_t end = start + 1;
        while (end < cellEntries.size() && cellEntries[end].first == cellEntries[start].first) ++end;
        for (std::size_t i = start; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j)
                if (overlaps(bucketed[cellEntries[i].second], bucketed[cellEntries[j].second])) return true;
        start = end;
    }
    for (std::size_t i = 0; i < unbucketed.size(); ++i) {
        for (std::size_t j = i + 1; j < unbucketed.size(); ++j)
            if (overlaps(unbucketed[i], unbucketed[j])) return true;
        for (const Rect& frame : bucketed)
            if (overlaps(unbucketed[i], frame)) return true;
    }
    return false;
}

// Puts the placed cards after the source card in its grid, under it in a
// collapsed region, or else in a column to its right.
void placeBeside(const BoardDocument& document, const CanvasItem& source, const std::vector<UUID>& placed,
                 Transaction& transaction) {
    if (source.parentID && document.isGridRegion(*source.parentID)) {
        // Right after the source card in reading order.
        const IDSet placedSet(placed.begin(), placed.end());
        const std::vector<UUID> order = document.gridOrder(*source.parentID, placedSet, &transaction);
        const auto at = std::find(order.begin(), order.end(), source.id);
        const std::ptrdiff_t index = at == order.end() ? -1 : at - order.begin();
        document.dropIntoGrid(placed, *source.parentID, index + 1, transaction);
        return;
    }
    const CanvasItem* parent = source.parentID ? transaction.find(*source.parentID) : nullptr;
    if (parent && parent->kind == ItemKind::region && parent->isCollapsed) {
        // Hidden under the source card while the region stays collapsed.
        for (const UUID& id : placed)
            transaction.update(id, [&](CanvasItem& item) { item.frame.origin = source.frame.origin; });
        return;
    }
    double y = source.frame.minY();
    for (const UUID& id : placed) {
        const CanvasItem* held = transaction.find(id);
        if (!held) {
            y += GroupLayout::cardGap;
            continue;
        }
        CanvasItem item = *held;
        item.frame.origin = {source.frame.maxX() + GroupLayout::cardGap, y};
        y += item.frame.height() + GroupLayout::cardGap;
        transaction.set(std::move(item));
    }
}

}  // namespace

void BoardDocument::repackGrid(const UUID& regionID, const std::vector<UUID>& order, const IDSet& floating,
                               Transaction& transaction) const {
    const CanvasItem* region = transaction.find(regionID);
    if (!region) return;
    const bool isRow = region->role == RegionRole::row;
    const std::optional<UUID> parent = region->parentID;
    const std::optional<Rect> before = packGrid(regionID, order, floating, transaction);
    if (!before) return;
    if (isRow && parent) {
        restackRows(*parent, std::nullopt, transaction);
        return;
    }
    const CanvasItem* packed = transaction.find(regionID);
    if (packed && packed->frame.height() > before->height())
        pushDown(*before, before->minY() + packed->frame.height(), packed->parentID, regionID, {}, transaction);
}

void BoardDocument::dropIntoGrid(const std::vector<UUID>& ids, const UUID& regionID, std::ptrdiff_t index,
                                 Transaction& transaction) const {
    const IDSet dropped(ids.begin(), ids.end());
    std::vector<UUID> order = gridOrder(regionID, dropped, &transaction);
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(order.size()));
    order.insert(order.begin() + at, ids.begin(), ids.end());
    for (const UUID& id : ids) transaction.update(id, [&](CanvasItem& item) { item.parentID = regionID; });
    repackGrid(regionID, order, {}, transaction);
}

void BoardDocument::setGridColumns(const UUID& id, int columns, bool anchorRight, Transaction& transaction) const {
    // A row's columns are its group's. Bounded, so a damaged chain of rows cannot loop.
    UUID regionID = id;
    const CanvasItem* region = transaction.find(regionID);
    for (int step = 0; region && isRowWithParent(*region) && step < kMaxNestingDepth; ++step) {
        regionID = *region->parentID;
        region = transaction.find(regionID);
    }
    if (!region) return;
    const double width = gridWidth(columns);
    if (std::abs(width - region->frame.width()) <= kWidthTolerance) return;
    const bool rowsGroup = isRowsGroup(regionID);
    if (!rowsGroup && !isGridRegion(regionID)) return;

    std::vector<UUID> order;
    if (!rowsGroup) order = gridOrder(regionID, {}, &transaction);
    transaction.update(regionID, [&](CanvasItem& item) {
        Rect frame = item.frame.standardized();
        if (anchorRight) frame.origin.x = frame.maxX() - width;
        frame.size.width = width;
        item.frame = frame;
    });
    if (rowsGroup)
        restackRows(regionID, std::nullopt, transaction);
    else
        repackGrid(regionID, order, {}, transaction);
}

int BoardDocument::gridColumns(double width, const UUID& id) const {
    UUID owner = id;
    if (const CanvasItem* item = find(id); item && isRowWithParent(*item)) owner = *item->parentID;
    std::size_t cards = 0;
    if (isRowsGroup(owner)) {
        for (const UUID& row : rowIDs(owner)) {
            auto entry = childrenByParent_.find(row);
            if (entry != childrenByParent_.end()) cards = std::max(cards, entry->second.size());
        }
    } else if (auto entry = childrenByParent_.find(owner); entry != childrenByParent_.end()) {
        cards = entry->second.size();
    }
    const double asked = roundHalfAwayFromZero(
        (width - 2 * GroupLayout::regionPadding + GroupLayout::cardGap) / GroupLayout::columnPitch);
    const int cap = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(cards, 1), static_cast<std::size_t>(std::numeric_limits<int>::max())));
    return std::min(cap, std::max(clampToInt(asked), 1));
}

bool BoardDocument::tidyGridRegions() {
    std::vector<UUID> untidy;  // in id order, as the children table is
    for (const auto& [parentID, childIDs] : childrenByParent_) {
        if (childIDs.size() < 2 || parentsFoundTidy_.contains(parentID)) continue;
        // isGridRegion and the frames in one pass over the children.
        const CanvasItem* region = find(parentID);
        if (!region || region->kind != ItemKind::region || region->isCollapsed) {
            parentsFoundTidy_.insert(parentID);
            continue;
        }
        std::vector<Rect> frames;
        frames.reserve(childIDs.size());
        bool grid = true;
        for (const UUID& child : childIDs) {
            const CanvasItem* item = find(child);
            if (!item) continue;
            if (!fitsGrid(*item)) {
                grid = false;
                break;
            }
            frames.push_back(item->frame);
        }
        if (grid && anyOverlap(std::move(frames)))
            untidy.push_back(parentID);
        else
            parentsFoundTidy_.insert(parentID);
    }
    if (untidy.empty()) return false;
    const Edit edit = perform("Tidy", false, [&](Transaction& transaction) {
        for (const UUID& regionID : untidy) repackGrid(regionID, gridOrder(regionID, {}, &transaction), {}, transaction);
    });
    return !edit.isEmpty();
}

std::vector<UUID> BoardDocument::place(const std::vector<CanvasItem>& cards, const UUID& sourceID) {
    const CanvasItem* found = find(sourceID);
    if (!found || cards.empty()) return {};
    const CanvasItem source = *found;
    std::vector<UUID> placed;
    perform("Add Converted Files", false, [&](Transaction& transaction) {
        double z = maxZ();
        IDSet regionsToTidy;
        for (const CanvasItem& given : cards) {
            CanvasItem card = given;
            // A converted file already on the board is moved, never added twice.
            if (given.path) {
                auto existing = itemByPath_.find(*given.path);
                const CanvasItem* held = existing == itemByPath_.end() ? nullptr : transaction.find(existing->second);
                if (held) {
                    card = *held;
                    if (card.parentID && card.parentID != source.parentID) regionsToTidy.insert(*card.parentID);
                }
            }
            z += 1;
            card.z = z;
            card.parentID = source.parentID;
            placed.push_back(card.id);
            transaction.set(std::move(card));
        }
        placeBeside(*this, source, placed, transaction);
        if (regionsToTidy.empty()) return;
        const IDSet placedSet(placed.begin(), placed.end());
        for (const UUID& regionID : regionsToTidy) {
            const CanvasItem* region = transaction.find(regionID);
            if (!region) continue;
            const std::vector<UUID> order = gridOrder(regionID, placedSet, &transaction);
            if (order.empty() && region->role == RegionRole::inbox)
                transaction.remove(regionID);
            else if (isGridRegion(regionID))
                repackGrid(regionID, order, {}, transaction);
        }
    });
    return placed;
}

}  // namespace tesselwick
