#pragma once

#include <optional>

#include "Foundation/Point.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// What the pointer and the space bar leave behind between events: where the
// pointer last was on the board, the file card it hovers, and whether the
// space bar is held and a pan used it (then letting it go opens no preview).
class PointerState {
public:
    bool spaceHeld() const { return spaceHeld_; }
    void setSpaceHeld(bool held) { spaceHeld_ = held; }
    bool spaceUsedForPan() const { return spaceUsedForPan_; }
    void setSpaceUsedForPan(bool used) { spaceUsedForPan_ = used; }

    // The board point last under the pointer; none before it moved over the canvas.
    const std::optional<Point>& lastWorld() const { return lastWorld_; }
    void pointerAt(Point world) { lastWorld_ = world; }

    const std::optional<UUID>& hoveredID() const { return hoveredID_; }
    void setHoveredID(std::optional<UUID> id) { hoveredID_ = id; }

private:
    bool spaceHeld_ = false;
    bool spaceUsedForPan_ = false;
    std::optional<Point> lastWorld_;
    std::optional<UUID> hoveredID_;
};

}  // namespace tesselwick
