/*
 * Turns a computed layout into one edit and finds a place for such a layout. Applying it deletes
 * outdated generated regions, creates the new ones, places the cards and then appends the assigned
 * cards, all in one transaction. Deletion comes first because it hands surviving children to an
 * ancestor, and that parent must not overwrite the one the layout gives them.
 */
#include <algorithm>
#include <unordered_set>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

namespace {

constexpr double kLayoutRegionZ = -1000;
constexpr double kDisplacedBlockGap = 240;  // right of everything else, for a block that would cover it

bool isGeneratedRegion(const CanvasItem& item) { return item.kind == ItemKind::region && item.isGenerated; }

}  // namespace

Edit BoardDocument::applyLayout(const LayoutResult& result, std::string name, const Assignments& assignments,
                                const IDSet& preserving) {
    return perform(std::move(name), true, [&](Transaction& transaction) {
        std::vector<UUID> generated;
        for (const auto& [id, item] : items_)
            if (isGeneratedRegion(item)) generated.push_back(id);
        std::stable_sort(generated.begin(), generated.end(),
                         [this](const UUID& a, const UUID& b) { return depth(a) > depth(b); });

        std::unordered_set<UUID> destinations;
        for (const auto& [card, destination] : assignments) destinations.insert(destination);
        // Deepest first, so a region holding only placed cards and obsolete
        // generated regions goes along with them.
        IDSet obsolete;
        for (const UUID& id : generated) {
            // Destinations stay, since appendAssigned runs after the deletion and still needs
            // them.
            if (preserving.contains(id) || destinations.contains(id)) continue;
            // A region without children counts as replaced, while a single card without a place in
            // the layout keeps it. If A holds card c and region B, A goes when c has an origin and
            // B is already obsolete.
            bool replaced = true;
            if (auto children = childrenByParent_.find(id); children != childrenByParent_.end())
                for (const UUID& child : children->second)
                    if (!result.origins.contains(child) && !obsolete.contains(child)) replaced = false;
            if (replaced) obsolete.insert(id);
        }
        deleteItems(obsolete, transaction);

        for (const LayoutResult::Region& region : result.regions) {
            CanvasItem group = CanvasItem::region(region.title, region.frame, region.color, true);
            group.z = kLayoutRegionZ;
            group.subtitle = region.subtitle;
            // Not moved from, because the members below still need group.id.
            transaction.set(group);
            for (const UUID& member : region.members)
                transaction.update(member, [&](CanvasItem& card) { card.parentID = group.id; });
        }
        // Only the frame changes here. A card that has an origin but belongs to no new region
        // keeps its current parent, which is the surviving ancestor if its old region was deleted.
        for (const auto& [id, point] : result.origins) {
            auto size = result.sizes.find(id);
            transaction.update(id, [&](CanvasItem& card) {
                card.frame.origin = point;
                if (size != result.sizes.end()) card.frame.size = size->second;
            });
        }
        appendAssigned(assignments, preserving, transaction);
        // Comes last, once the layout and the assignments have both given cards their parents.
        removeEmptiedInbox(transaction);
    });
}

// Prefers the top left corner of the scope's own bounds. Unknown ids are ignored, and a scope with
// no known item gives (0, 0).
Point BoardDocument::layoutOrigin(const IDSet& scope, Size size) const {
    std::optional<Rect> scopeBounds;
    for (const UUID& id : scope)
        if (const CanvasItem* item = find(id)) scopeBounds = scopeBounds ? scopeBounds->united(item->frame) : item->frame.standardized();
    if (!scopeBounds) return {0, 0};

    const Point corner{scopeBounds->minX(), scopeBounds->minY()};
    // Looks one level down only: a generated region nested inside counts as a blocker's child
    // unless the scope names it.
    const auto replacedByLayout = [&](const CanvasItem& item) {
        if (!isGeneratedRegion(item)) return false;
        auto children = childrenByParent_.find(item.id);
        if (children == childrenByParent_.end()) return true;
        return std::all_of(children->second.begin(), children->second.end(),
                           [&](const UUID& child) { return scope.contains(child); });
    };
    bool blocked = false;
    for (const UUID& id : index_.query(Rect(corner, size))) {
        const CanvasItem* item = find(id);
        if (!item || scope.contains(id) || isHidden(id) || replacedByLayout(*item)) continue;
        blocked = true;
        break;
    }
    if (!blocked) return corner;

    // The block goes right of all the others, level with their top. If they span x 0 to 1000 with
    // their top at -50, the result is (1240, -50).
    std::optional<Rect> others;
    // Unlike the test above, hidden items and regions due for replacement count towards these
    // bounds.
    for (const auto& [id, item] : items_) {
        if (!item.isSpatial() || scope.contains(id)) continue;
        others = others ? others->united(item.frame) : item.frame.standardized();
    }
    // Something other than the scope was hit, so `others` is never empty here.
    return others ? Point{others->maxX() + kDisplacedBlockGap, others->minY()} : corner;
}

}  // namespace tesselwick
