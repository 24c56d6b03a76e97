/*
 * Flattens the sublayers of a layer into one list of paint items, with a group, a range of that
 * list, for each direct sublayer. of() builds the layout, or returns null if a subtree isn't plain
 * enough. noteChanged() collects altered sublayers and refresh() lays them out again over their
 * old items, which works only while each group keeps its item count. groupsNear() finds the groups
 * around an area through a grid that is built on demand and marked stale when an extent changes.
 */
#include "Layers/FlatSublayers.h"

#include <algorithm>
#include <cmath>

#include "Layers/Layer.h"
#include "Layers/LayerPainting.h"

namespace tesselwick {

namespace {

bool backgroundOnly(const LayerState& s, int parts) { return parts == 1 && !s.backgroundColor.isClear(); }

}  // namespace

// Where laid out items go: appended to a new layout, or over a group's own
// items when it is laid out again in place (no scratch copy, no allocation).
struct FlatSublayers::Slots {
    std::vector<Item>& items;
    std::size_t next;
    std::size_t end;  // past the group's last item; unused when appending
    bool appending;

    bool put(const Item& item) {
        if (appending) {
            items.push_back(item);
        } else {
            if (next == end) return false;  // more items than before
            items[next] = item;
        }
        ++next;
        return true;
    }
};

// Appends the layer and its subtree; false when something in it is not plain.
bool FlatSublayers::add(const Layer& layer, double dx, double dy, double opacity, Slots& out,
                        std::uint32_t& layers) {
    const LayerState& s = layer.modelState();
    // Tested before visibility, so a hidden layer with animations still rejects the layout.
    if (layer.hasAnimations() || !layer.isModelDrawable() || !layer.hasIdentityTransform()) return false;
    if (s.isHidden || !(opacity * s.opacity > 0)) return true;  // nothing of it paints
    // Opacity multiplies down the tree: 0.5 inside 0.5 reaches the items as 0.25.
    opacity *= s.opacity;
    Point offset = s.planeOffset();
    dx += offset.x;
    dy += offset.y;
    ++layers;
    const Layer::OwnPaint& own = layer.ownPaint();
    const auto& order = layer.paintOrder();
    bool selfDrawn = layer.drawsItself() || layer.hasContent();
    // A layer with sublayers may add nothing but a plain background of its own. Clipping, own
    // content or a sublayer transform can't be expressed in the flat list.
    if (!order.empty()) {
        if (!layer.hasIdentitySublayerTransform() || s.masksToBounds || selfDrawn) return false;
        if (own.parts > 0 && !backgroundOnly(s, own.parts)) return false;
    }
    // A layer without paint of its own gets no item, but its offset and opacity still reach its
    // sublayers.
    if (selfDrawn || own.parts > 0) {
        Item item{&layer, dx, dy, opacity, own.extent, s.bounds.origin, own.key, {}, 0, Kind::leaf, {}};
        // A lone background is reduced to a rectangle, colour and radius held in the item itself.
        if (!selfDrawn && backgroundOnly(s, own.parts)) {
            item.kind = Kind::fill;
            item.rect = s.bounds.standardized();
            item.color = s.backgroundColor.toQColor();
            item.cornerRadius = LayerPainting::isRounded(s) ? s.cornerRadius : 0;
        } else if (!selfDrawn && own.parts > 1) {
            item.kind = Kind::composite;
        }
        if (!out.put(item)) return false;
    }
    // The layer's own item is already placed, so sublayers follow it in paint order.
    for (const Layer* sublayer : order)
        if (!add(*sublayer, dx, dy, opacity, out, layers)) return false;
    return true;
}

std::unique_ptr<FlatSublayers> FlatSublayers::of(const Layer& layer) {
    auto flat = std::make_unique<FlatSublayers>();
    Slots out{flat->items, 0, 0, true};
    for (const Layer* sublayer : layer.paintOrder()) {
        Group group{{}, static_cast<std::uint32_t>(flat->items.size()), 0, 0, false, {}};
        // One unsuitable sublayer discards the whole layout.
        if (!layOut(*sublayer, out, group)) return nullptr;
        flat->groupOf_.emplace(sublayer, static_cast<std::uint32_t>(flat->groups.size()));
        flat->groups.push_back(group);
    }
    return flat;
}

bool FlatSublayers::layOut(const Layer& sublayer, Slots& out, Group& group) {
    auto extent = sublayer.paintExtent();
    if (!extent) return false;
    group.layers = 0;
    if (!add(sublayer, 0, 0, 1, out, group.layers)) return false;
    group.end = static_cast<std::uint32_t>(out.next);
    // Needs at least two items, none a leaf and all fully opaque. The caller must have set
    // `begin`.
    group.composable = group.end - group.begin > 1 &&
                       std::all_of(out.items.begin() + group.begin, out.items.begin() + group.end,
                                   [](const Item& item) { return item.kind != Kind::leaf && item.opacity == 1; });
    // Moves the extent from the sublayer's own space into that of the parent, where groupsNear()
    // compares it.
    Point offset = sublayer.modelState().planeOffset();
    group.extent = extent->standardized().offsetBy(offset.x, offset.y);
    return true;
}

void FlatSublayers::noteChanged(const Layer* sublayer) {
    // Catches only repeats in a row; other duplicates are merely laid out twice.
    if (!changed_.empty() && changed_.back() == sublayer) return;
    if (changed_.size() < kMaxChanged)
        changed_.push_back(sublayer);
    else
        changedMany_ = true;
}

bool FlatSublayers::refresh() {
    // Laid out over the old items: when that fails the caller drops this layout for a new one.
    std::vector<const Layer*> changed = std::move(changed_);
    changed_.clear();
    if (changedMany_) return false;
    for (const Layer* sublayer : changed) {
        auto found = groupOf_.find(sublayer);
        if (found == groupOf_.end()) return false;
        Group& group = groups[found->second];
        Slots out{items, group.begin, group.end, false};
        Group fresh = group;
        // Other groups have fixed ranges, so the count must not change. A group over items 4 to 6
        // has end 7; if it now yields two items it ends at 6 and is refused, while a fourth item
        // fails in put().
        if (!layOut(*sublayer, out, fresh) || fresh.end != group.end) return false;
        // A change of colour or opacity alone leaves the grid valid.
        if (!(group.extent == fresh.extent)) grid_.built = false;
        group.extent = fresh.extent;
        group.layers = fresh.layers;
        group.composable = fresh.composable;
    }
    changed_ = std::move(changed);  // kept for its capacity
    changed_.clear();
    return true;
}

// Gives the inclusive cell range of a rectangle, clamped to the grid. With four columns of 25 from
// 0, x from 30 to 60 covers columns 1 and 2, and an edge at 100 falls in column 3 instead of 4.
void FlatSublayers::Grid::cells(const Rect& r, int& x0, int& x1, int& y0, int& y1) const {
    x0 = std::clamp(static_cast<int>((r.minX() - area.minX()) / cellWidth), 0, columns - 1);
    x1 = std::clamp(static_cast<int>((r.maxX() - area.minX()) / cellWidth), 0, columns - 1);
    y0 = std::clamp(static_cast<int>((r.minY() - area.minY()) / cellHeight), 0, rows - 1);
    y1 = std::clamp(static_cast<int>((r.maxY() - area.minY()) / cellHeight), 0, rows - 1);
}

void FlatSublayers::buildGrid() const {
    Grid grid;
    grid.built = true;
    bool any = false;
    for (const Group& group : groups) {
        if (!group.extent.isFinite()) {  // no grid: every group is tested
            grid_ = Grid{};
            grid_.built = true;
            return;
        }
        grid.area = any ? grid.area.united(group.extent) : group.extent;
        any = true;
    }
    // Without any area there are no cells to divide; the grid counts as built so that it isn't
    // tried again on each query.
    if (!any || !(grid.area.width() > 0 && grid.area.height() > 0)) {
        grid_ = std::move(grid);
        return;
    }
    // About two groups a cell, the cells shaped like the layout.
    double cells = std::max(1.0, static_cast<double>(groups.size()) / 2);
    double aspect = grid.area.width() / grid.area.height();
    // For 100 groups over 200 × 100, 50 cells at aspect 2 make 10 columns and 5 rows.
    grid.columns = std::clamp(static_cast<int>(std::ceil(std::sqrt(cells * aspect))), 1, 1024);
    grid.rows = std::clamp(static_cast<int>(std::ceil(cells / grid.columns)), 1, 1024);
    grid.cellWidth = grid.area.width() / grid.columns;
    grid.cellHeight = grid.area.height() / grid.rows;
    // Counts for a cell go one slot further on, so the running sum leaves each cell's start in its
    // own slot. Cells with 2, 0 and 3 entries give 0, 2, 2, 5.
    std::vector<std::uint32_t> counts(static_cast<size_t>(grid.columns) * grid.rows + 1, 0);
    int x0, x1, y0, y1;
    for (const Group& group : groups) {
        grid.cells(group.extent, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) ++counts[static_cast<size_t>(y) * grid.columns + x + 1];
    }
    for (size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
    // Copied before the second pass, which advances `counts` as write positions.
    grid.cellStart = counts;
    grid.groups.resize(counts.back());
    for (std::uint32_t g = 0; g < groups.size(); ++g) {
        grid.cells(groups[g].extent, x0, x1, y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) grid.groups[counts[static_cast<size_t>(y) * grid.columns + x]++] = g;
    }
    grid_ = std::move(grid);
}

// False means the grid is no help and the caller has to test the groups itself; true with an empty
// list means nothing is near.
bool FlatSublayers::groupsNear(const Rect& area, std::vector<std::uint32_t>& out) const {
    if (!grid_.built) buildGrid();
    const Grid& grid = grid_;
    if (grid.columns == 0 || !area.isFinite()) return false;
    out.clear();
    if (!area.intersects(grid.area)) return true;
    int x0, x1, y0, y1;
    grid.cells(area, x0, x1, y0, y1);
    // Gives up when more than a quarter of the cells are covered. Of 50 cells, 12 still pass and
    // 13 don't.
    if (static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1) * 4 > static_cast<double>(grid.columns) * grid.rows)
        return false;
    for (int y = y0; y <= y1; ++y) {
        size_t row = static_cast<size_t>(y) * grid.columns;
        // Cells of one row lie next to each other in `groups`, so one copy takes them all.
        out.insert(out.end(), grid.groups.begin() + grid.cellStart[row + x0],
                   grid.groups.begin() + grid.cellStart[row + x1 + 1]);
    }
    // A group spanning several cells turns up several times. Sorting brings duplicates together
    // for unique() and restores paint order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

}  // namespace tesselwick
