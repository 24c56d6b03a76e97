#pragma once

#include <utility>
#include <vector>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

// An id a change names and the item now under it; null once the item is gone.
using ChangedItem = std::pair<UUID, const CanvasItem*>;

// The items under the ids, in id order, looked up once for everything that
// follows a change.
std::vector<ChangedItem> changedItems(const BoardDocument& document, const IDSet& ids);
// The ids' items, as changedItems found them, with the parents of those
// items that the ids (ascending, each once) leave out, in id order: a parent
// shows its members.
std::vector<ChangedItem> withParents(const BoardDocument& document, const std::vector<UUID>& ids,
                                     std::vector<ChangedItem> items);
// The same as changedItems for ids in ascending order without repeats.
std::vector<ChangedItem> changedItems(const BoardDocument& document, const std::vector<UUID>& ids);

}  // namespace tesselwick
