#pragma once

#include <cstddef>
#include <optional>
#include <unordered_set>

#include "Canvas/Camera.h"
#include "Canvas/CanvasItem.h"

namespace tesselwick {

// The grown rectangle the last full culling pass culled to, and the cards,
// notes and labels shown in it once they are counted, so that a change is
// culled by looking at the items it changed: the camera and the view size
// it holds for must not have moved since.
class CulledArea {
public:
    void set(const Camera& camera, Size viewSize, const Rect& grown);
    void forget();
    bool holds(const Camera& camera, Size viewSize) const;
    const Rect& grown() const { return grown_; }

    // The shown items other than groups in the rectangle, once counted.
    bool isCounted() const { return counted_.has_value(); }
    void startCount() { counted_.emplace(); }
    // Takes whether the item now counts.
    void note(const UUID& id, bool counts);
    std::size_t count() const { return counted_ ? counted_->size() : 0; }

private:
    std::optional<Camera> camera_;
    Size viewSize_;
    Rect grown_;
    std::optional<std::unordered_set<UUID>> counted_;
};

}  // namespace tesselwick
