/*
 * Gathers facts about a board's containers, meaning every item that is not a file, so that later
 * questions need no new scan of the document. The constructor fills a list of containers and an
 * index from ID to list position, adds what the direct children tell, then passes file counts up
 * the parent chain. The queries read these results and follow parents through the same index.
 */
#include "MCP/GroupFacts.h"

#include <algorithm>

namespace tesselwick {

// Children are collected first and applied in a second loop, because a parent may come later in
// the document than its child. The containers keep pointers to the document's items, so those must
// stay in place while this object is used.
GroupFacts::GroupFacts(const BoardDocument& document) {
    struct Child {
        UUID parent;
        bool isRow;
        bool fitsGrid;
        bool isFile;
    };
    std::vector<Child> children;
    children.reserve(document.items().size());
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::file) {
            // The size before the push is the position the new container gets, so the two lines
            // must keep this order.
            index_.emplace(id, containers_.size());
            containers_.push_back({&item});
        }
        if (!item.parentID) {
            if (item.kind == ItemKind::file) ++loose_;
            continue;
        }
        children.push_back({*item.parentID, item.kind == ItemKind::region && item.role == RegionRole::row,
                            BoardDocument::fitsGrid(item), item.kind == ItemKind::file});
    }
    for (const Child& child : children) {
        auto found = index_.find(child.parent);
        // A parent that is missing or is itself a file has no container; such a child is skipped
        // and is not counted as loose either.
        if (found == index_.end()) continue;
        Container& container = containers_[found->second];
        container.hasRow = container.hasRow || child.isRow;
        container.allFitGrid = container.allFitGrid && child.fitsGrid;
        if (child.isFile) ++container.directFiles;
    }
    countNestedFiles();
}

std::vector<const CanvasItem*> GroupFacts::regions() const {
    std::vector<const CanvasItem*> regions;
    for (const Container& container : containers_) {
        if (container.item->kind == ItemKind::region) regions.push_back(container.item);
    }
    return regions;
}

// The region's own flag counts as well as those above it. An ID that is not a container throws
// from `at`, and `seen` ends the walk on a parent cycle.
bool GroupFacts::isProtected(const UUID& region) const {
    // As BoardDocument::isExcludedFromAISorting walks up, through the containers.
    std::vector<std::size_t> seen;
    std::optional<std::size_t> current = index_.at(region);
    while (current && std::find(seen.begin(), seen.end(), *current) == seen.end()) {
        seen.push_back(*current);
        const CanvasItem& item = *containers_[*current].item;
        if (item.excludesAISorting.value_or(false)) return true;
        current = indexOf(item.parentID);
    }
    return false;
}

// The order decides: a row stays "row" whatever it holds, and a row among the children comes
// before the grid test. A collapsed region is never "grid".
std::string_view GroupFacts::layout(const CanvasItem& region) const {
    const Container& facts = at(region.id);
    if (region.role == RegionRole::row) return "row";
    if (facts.hasRow) return "rows";
    if (!region.isCollapsed && facts.allFitGrid) return "grid";
    return "free";
}

// No parent and an unknown parent both give nothing, which ends the upward walks.
std::optional<std::size_t> GroupFacts::indexOf(const std::optional<UUID>& id) const {
    auto found = id ? index_.find(*id) : index_.end();
    return found == index_.end() ? std::nullopt : std::optional(found->second);
}

// If A holds one file and group B, and B holds three, B gets 3 and A gets 1 + 3 = 4.
void GroupFacts::countNestedFiles() {
    // A container's files count for it and every container above it, as the
    // items below a group count; a damaged parent cycle counts each once.
    std::vector<std::size_t> above;
    for (const Container& container : containers_) {
        if (container.directFiles == 0) continue;
        above.clear();
        std::optional<std::size_t> current = index_.at(container.item->id);
        // The walk also stops after kMaxNestingDepth containers, the starting one included.
        while (current && above.size() < static_cast<std::size_t>(BoardDocument::kMaxNestingDepth) &&
               std::find(above.begin(), above.end(), *current) == above.end()) {
            above.push_back(*current);
            containers_[*current].nestedFiles += container.directFiles;
            current = indexOf(containers_[*current].item->parentID);
        }
    }
}

}  // namespace tesselwick
