/*
 * Compares a camera and view size for equality with the stored ones, and matches none after
 * forget().
 */
#include "Canvas/CulledArea.h"

namespace tesselwick {

void CulledArea::set(const Camera& camera, Size viewSize, const Rect& grown) {
    camera_ = camera;
    viewSize_ = viewSize;
    grown_ = grown;
    // Ids counted for the old rectangle no longer apply; note() ignores changes until
    // startCount().
    counted_.reset();
}

void CulledArea::forget() {
    camera_.reset();
    counted_.reset();
}

bool CulledArea::holds(const Camera& camera, Size viewSize) const {
    return camera_ && *camera_ == camera && viewSize_ == viewSize;
}

void CulledArea::note(const UUID& id, bool counts) {
    if (!counted_) return;
    if (counts)
        counted_->insert(id);
    else
        counted_->erase(id);
}

}  // namespace tesselwick
