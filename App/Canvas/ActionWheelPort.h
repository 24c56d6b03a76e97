#pragma once

#include <functional>

#include "Canvas/CanvasItem.h"
#include "Foundation/Point.h"

namespace tesselwick {

// The action wheel shown over the canvas while cards are dragged with Shift.
// Points are the canvas's view points. Main thread only.
class ActionWheelPort {
public:
    virtual ~ActionWheelPort() = default;

    // Shows the wheel beside the dragged items; false when they offer none
    // (or a conversion runs), and then nothing is shown.
    virtual bool open(const IDSet& ids, Point viewPoint, bool tools, Point grabbedAt) = 0;
    // Highlights the segment under the pointer.
    virtual void track(Point viewPoint) = 0;
    // Moves the dragged cards' ghost with the pointer.
    virtual void placeGhost(Point viewPoint) = 0;
    // The hovered segment's action; empty without a valid one.
    virtual std::function<void()> takeHoveredAction() = 0;
    // Removes the ghost and fades the wheel out.
    virtual void close() = 0;
};

}  // namespace tesselwick
