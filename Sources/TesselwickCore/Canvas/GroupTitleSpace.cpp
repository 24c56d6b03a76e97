#include "Canvas/GroupTitleSpace.h"

#include <algorithm>
#include <functional>
#include <set>

namespace tesselwick::GroupTitleSpace {

namespace {

constexpr double kSlack = 0.5;

// Items in the rectangle that can limit the title: not the group, not excluded,
// still there, spatial, not hidden, and really overlapping.
void forEachNeighbour(const BoardDocument& document, const CanvasItem& group, const Rect& rect,
                      const std::set<UUID>& excluded, const std::function<void(const CanvasItem&)>& visit) {
    for (const UUID& id : document.index().query(rect)) {
        if (id == group.id || excluded.count(id)) continue;
        const CanvasItem* item = document.find(id);
        if (!item || !item->isSpatial() || document.isHidden(id)) continue;
        if (!item->frame.intersects(rect)) continue;
        visit(*item);
    }
}

bool isCollapsedGroup(const CanvasItem& item) { return item.kind == ItemKind::region && item.isCollapsed; }
bool isOpenGroup(const CanvasItem& item) { return item.kind == ItemKind::region && !item.isCollapsed; }

const CanvasItem* parentOf(const BoardDocument& document, const CanvasItem& group) {
    return group.parentID ? document.find(*group.parentID) : nullptr;
}

TitleSpace measureOpen(const BoardDocument& document, const CanvasItem& group, double zoom) {
    const Rect& g = group.frame;
    const std::vector<UUID> nested = document.descendants(group.id);
    const std::set<UUID> excluded(nested.begin(), nested.end());

    double vertical = kScanLimit;
    const Rect aboveScan{g.minX(), g.minY() - kScanLimit, std::max(g.width() + 60, reach(zoom)), kScanLimit};
    forEachNeighbour(document, group, aboveScan, excluded, [&](const CanvasItem& item) {
        if (item.frame.maxY() > g.minY() + kSlack) return;
        double gap = g.minY() - item.frame.maxY();
        if (isCollapsedGroup(item)) gap /= 2;
        vertical = std::min(vertical, gap);
    });

    double sideways = kScanLimit;
    const Rect rightScan{g.maxX(), g.minY() - vertical, kScanLimit, vertical + 40};
    forEachNeighbour(document, group, rightScan, excluded, [&](const CanvasItem& item) {
        if (item.frame.minX() < g.maxX() - kSlack) return;
        sideways = std::min(sideways, item.frame.minX() - g.maxX());
    });

    if (const CanvasItem* parent = parentOf(document, group)) {
        // The parent's own header band: 40 + 32 − 4.
        vertical = std::min(vertical, g.minY() - (parent->frame.minY() + 68));
        sideways = std::min(sideways, parent->frame.maxX() - g.maxX());
    }
    return {vertical, sideways};
}

TitleSpace measureCollapsed(const BoardDocument& document, const CanvasItem& group, double zoom) {
    const Rect& g = group.frame;
    const std::set<UUID> excluded;

    double vertical = kScanLimit;
    const double w = std::max(g.width(), reach(zoom));
    const Rect belowScan{g.midX() - w / 2, g.maxY(), w, kScanLimit};
    forEachNeighbour(document, group, belowScan, excluded, [&](const CanvasItem& item) {
        if (item.frame.minY() < g.maxY() - kSlack) return;
        double gap = item.frame.minY() - g.maxY();
        if (isOpenGroup(item)) gap /= 2;
        vertical = std::min(vertical, gap);
    });

    double sideways = kScanLimit;
    const Rect sideScan{g.midX() - kScanLimit, g.maxY() - 50, 2 * kScanLimit, vertical + 50};
    forEachNeighbour(document, group, sideScan, excluded, [&](const CanvasItem& item) {
        double gap;
        if (item.frame.minX() >= g.maxX() - kSlack) gap = item.frame.minX() - g.maxX();
        else if (item.frame.maxX() <= g.minX() + kSlack) gap = g.minX() - item.frame.maxX();
        else return;
        if (isCollapsedGroup(item)) gap /= 2;
        sideways = std::min(sideways, gap);
    });

    if (const CanvasItem* parent = parentOf(document, group)) {
        vertical = std::min(vertical, parent->frame.maxY() - g.maxY());
        sideways = std::min({sideways, g.minX() - parent->frame.minX(), parent->frame.maxX() - g.maxX()});
    }
    return {vertical, sideways};
}

}  // namespace

double reach(double zoom) { return 260 * GroupHeaderLayout::preferredScale(zoom); }

TitleSpace measure(const BoardDocument* document, const CanvasItem& group, double zoom) {
    if (!document) return {};
    TitleSpace space = group.isCollapsed ? measureCollapsed(*document, group, zoom) : measureOpen(*document, group, zoom);
    space.vertical = std::max(space.vertical, 0.0);
    space.sideways = std::max(space.sideways, 0.0);
    return space;
}

}  // namespace tesselwick::GroupTitleSpace
