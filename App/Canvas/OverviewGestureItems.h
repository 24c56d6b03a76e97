#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Canvas/BoardDocument.h"

namespace tesselwick {

// The items live gesture steps changed while the overview bitmap stands, and
// where the bitmap shows them: layers draw them where they are now and the
// bitmap is left out at those places, until a bitmap asked for after the
// steps shows them itself.
class OverviewGestureItems {
public:
    // What a bitmap drew: item frames by id.
    using Frames = std::vector<std::pair<UUID, Rect>>;

    // The bitmap now shown was request `token` and drew `frames`. Forgets the
    // items it shows as they are; true when any were forgotten.
    bool shown(std::shared_ptr<const Frames> frames, std::uint64_t token);
    // A step changed `ids` after request `token`. Items the bitmap draws over
    // or under a changed one come too, as leaving it out cuts them. False, and
    // nothing kept, when that would make more than `limit` items.
    bool add(const IDSet& ids, std::uint64_t token, const BoardDocument& document, std::size_t limit);
    // Whether a step changed items after request `token`.
    bool changedSince(std::uint64_t token) const;

    bool empty() const { return touched_.empty(); }
    bool contains(const UUID& id) const { return touched_.count(id) > 0; }
    // The items, by id.
    std::vector<UUID> ids() const;
    // Where the shown bitmap drew them.
    std::vector<Rect> holes() const;
    // Where the shown bitmap drew the item, if it did.
    std::optional<Rect> drawnFrame(const UUID& id) const;
    // Layers no longer draw these.
    void forget(const std::vector<UUID>& ids);

private:
    const Rect* shownFrame(const UUID& id) const;

    std::shared_ptr<const Frames> frames_;
    std::map<UUID, std::uint64_t> touched_;  // the request after which each changed last
};

}  // namespace tesselwick
