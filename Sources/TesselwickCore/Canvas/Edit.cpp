#include "Canvas/Edit.h"

#include <algorithm>

namespace tesselwick {

Edit Edit::inverse() const {
    Edit result{name, {}};
    for (const auto& [id, change] : changes) result.changes.emplace(id, Change{change.after, change.before});
    return result;
}

bool Edit::isEmpty() const {
    return std::none_of(changes.begin(), changes.end(),
                        [](const auto& entry) { return entry.second.altersItem(); });
}

}  // namespace tesselwick
