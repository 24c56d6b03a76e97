#include "Canvas/ChangedItems.h"

#include <algorithm>

namespace tesselwick {

namespace {

// By hash rather than along the id-ordered map: the look-ups do not wait on
// one another, where each step of a walk waits on the node before it.
template <typename IDs>
std::vector<ChangedItem> lookUp(const BoardDocument& document, const IDs& ids) {
    std::vector<ChangedItem> found;
    found.reserve(ids.size());
    for (const UUID& id : ids) found.emplace_back(id, document.find(id));
    return found;
}

}  // namespace

std::vector<ChangedItem> changedItems(const BoardDocument& document, const IDSet& ids) { return lookUp(document, ids); }

std::vector<ChangedItem> withParents(const BoardDocument& document, const std::vector<UUID>& ids,
                                     std::vector<ChangedItem> items) {
    // Many changed cards share a few parents: each parent is asked about once.
    IDSet seen;
    const UUID* last = nullptr;
    const std::size_t named = items.size();
    for (std::size_t index = 0; index < named; ++index) {
        const CanvasItem* item = items[index].second;
        if (!item || !item->parentID || (last && *last == *item->parentID)) continue;
        last = &*item->parentID;
        if (seen.insert(*last).second && !std::binary_search(ids.begin(), ids.end(), *last))
            items.emplace_back(*last, document.find(*last));
    }
    if (items.size() == named) return items;
    auto byID = [](const ChangedItem& a, const ChangedItem& b) { return a.first < b.first; };
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(named), items.end(), byID);
    std::inplace_merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(named), items.end(), byID);
    return items;
}

std::vector<ChangedItem> changedItems(const BoardDocument& document, const std::vector<UUID>& ids) {
    return lookUp(document, ids);
}

}  // namespace tesselwick
