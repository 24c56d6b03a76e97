#include "Canvas/GroupTitleSpace.h"

#include <algorithm>
#include <functional>

namespace tesselwick::GroupTitleSpace {

namespace {

constexpr double kSlack = 0.5;

// Whether the item lies inside the group, at any depth: its parents are
// walked up rather than the group's whole subtree gathered, as only the few
// items near the group are asked about. A parent cycle ends the walk.
bool isInside(const BoardDocument& document, const CanvasItem& item, const UUID& group) {
    std::optional<UUID> parent = item.parentID;
    for (std::size_t steps = document.items().size(); parent && steps > 0; --steps) {
        if (*parent == group) return true;
        const CanvasItem* next = document.find(*parent);
        if (!next) return false;
        parent = next->parentID;
    }
    return false;
}

// The smallest gap seen so far and the item that gave it.
struct Least {
    double value = kScanLimit;
    std::optional<UUID> by;
};

// The least gap to the items in the rectangle that can limit the title: not
// the group, not inside it when `skipInside`, still there, spatial, not
// hidden, and really overlapping. `gapOf` gives the gap from a frame, or none
// when the frame does not count; an item whose `halves` holds gets half of it.
// Frames are read from the index: only an item that would lower the least gap
// is looked up, as halving at most halves.
Least leastGap(const BoardDocument& document, const CanvasItem& group, const Rect& rect, bool skipInside,
               const std::function<std::optional<double>(const Rect&)>& gapOf,
               const std::function<bool(const CanvasItem&)>& halves) {
    Least least;
    for (const UUID& id : document.index().query(rect)) {
        if (id == group.id) continue;
        std::optional<Rect> frame = document.index().frame(id);
        if (!frame || !frame->intersects(rect)) continue;
        std::optional<double> gap = gapOf(*frame);
        if (!gap || std::min(*gap, *gap / 2) >= least.value) continue;
        const CanvasItem* item = document.find(id);
        if (!item || !item->isSpatial()) continue;
        double value = halves(*item) ? *gap / 2 : *gap;
        if (value >= least.value || document.isHidden(id)) continue;
        if (skipInside && isInside(document, *item, group.id)) continue;
        least = {value, id};
    }
    return least;
}

bool isCollapsedGroup(const CanvasItem& item) { return item.kind == ItemKind::region && item.isCollapsed; }
bool isOpenGroup(const CanvasItem& item) { return item.kind == ItemKind::region && !item.isCollapsed; }

const CanvasItem* parentOf(const BoardDocument& document, const CanvasItem& group) {
    return group.parentID ? document.find(*group.parentID) : nullptr;
}

Measurement finish(Least vertical, Least sideways, const Rect& first, const Rect& second) {
    Measurement result{{vertical.value, sideways.value}, {first, second}, {}};
    if (vertical.by) result.limiters.push_back(*vertical.by);
    if (sideways.by) result.limiters.push_back(*sideways.by);
    return result;
}

// The group's descendants are passed over, because they lie inside it.
Measurement measureOpen(const BoardDocument& document, const CanvasItem& group, double zoom) {
    const Rect& g = group.frame;
    auto never = [](const CanvasItem&) { return false; };

    const Rect aboveScan{g.minX(), g.minY() - kScanLimit, std::max(g.width() + 60, reach(zoom)), kScanLimit};
    const Least vertical = leastGap(
        document, group, aboveScan, true,
        [&](const Rect& frame) -> std::optional<double> {
            if (frame.maxY() > g.minY() + kSlack) return std::nullopt;
            return g.minY() - frame.maxY();
        },
        isCollapsedGroup);

    const Rect rightScan{g.maxX(), g.minY() - vertical.value, kScanLimit, vertical.value + 40};
    const Least sideways = leastGap(
        document, group, rightScan, true,
        [&](const Rect& frame) -> std::optional<double> {
            if (frame.minX() < g.maxX() - kSlack) return std::nullopt;
            return frame.minX() - g.maxX();
        },
        never);

    Measurement result = finish(vertical, sideways, aboveScan, rightScan);
    if (const CanvasItem* parent = parentOf(document, group)) {
        // The parent's own header band: 40 + 32 − 4.
        result.space.vertical = std::min(result.space.vertical, g.minY() - (parent->frame.minY() + 68));
        result.space.sideways = std::min(result.space.sideways, parent->frame.maxX() - g.maxX());
    }
    return result;
}

// Nothing is passed over beyond the group itself.
Measurement measureCollapsed(const BoardDocument& document, const CanvasItem& group, double zoom) {
    const Rect& g = group.frame;

    const double w = std::max(g.width(), reach(zoom));
    const Rect belowScan{g.midX() - w / 2, g.maxY(), w, kScanLimit};
    const Least vertical = leastGap(
        document, group, belowScan, false,
        [&](const Rect& frame) -> std::optional<double> {
            if (frame.minY() < g.maxY() - kSlack) return std::nullopt;
            return frame.minY() - g.maxY();
        },
        isOpenGroup);

    const Rect sideScan{g.midX() - kScanLimit, g.maxY() - 50, 2 * kScanLimit, vertical.value + 50};
    const Least sideways = leastGap(
        document, group, sideScan, false,
        [&](const Rect& frame) -> std::optional<double> {
            if (frame.minX() >= g.maxX() - kSlack) return frame.minX() - g.maxX();
            if (frame.maxX() <= g.minX() + kSlack) return g.minX() - frame.maxX();
            return std::nullopt;  // overlapping neighbours are ignored
        },
        isCollapsedGroup);

    Measurement result = finish(vertical, sideways, belowScan, sideScan);
    if (const CanvasItem* parent = parentOf(document, group)) {
        result.space.vertical = std::min(result.space.vertical, parent->frame.maxY() - g.maxY());
        result.space.sideways =
            std::min({result.space.sideways, g.minX() - parent->frame.minX(), parent->frame.maxX() - g.maxX()});
    }
    return result;
}

}  // namespace

double reach(double zoom) { return 260 * GroupHeaderLayout::preferredScale(zoom); }

TitleSpace measure(const BoardDocument* document, const CanvasItem& group, double zoom) {
    return measureWithSources(document, group, zoom).space;
}

Measurement measureWithSources(const BoardDocument* document, const CanvasItem& group, double zoom) {
    if (!document) return {};
    Measurement result =
        group.isCollapsed ? measureCollapsed(*document, group, zoom) : measureOpen(*document, group, zoom);
    result.space.vertical = std::max(result.space.vertical, 0.0);
    result.space.sideways = std::max(result.space.sideways, 0.0);
    return result;
}

}  // namespace tesselwick::GroupTitleSpace
