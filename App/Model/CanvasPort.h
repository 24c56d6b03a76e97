#pragma once

#include "Canvas/CanvasItem.h"

namespace tesselwick {

// What the board controller asks of the canvas that shows its board. The
// controller holds it weakly and skips every call while it is gone. Main
// thread only. Camera, focus and group-animation calls join with their features.
class CanvasPort {
public:
    virtual ~CanvasPort() = default;

    // Brings the drawn items with these ids up to date with the document,
    // animated when animateNextChange asked for it.
    virtual void itemsChanged(const IDSet& ids) = 0;
    // Re-applies the selection look, without animation.
    virtual void selectionChanged() = 0;
    // The next itemsChanged animates over `duration` seconds, unless the
    // system asks for reduced motion.
    virtual void animateNextChange(double duration) = 0;
    // Re-applies the controller's highlight (dimming the other file cards).
    virtual void highlightChanged() = 0;
    // Redraws file cards after their file information changed.
    virtual void refreshFileInfo() = 0;
    // Fits all content into the view, at most 1.5× zoom.
    virtual void zoomToFit(bool animated) = 0;
};

}  // namespace tesselwick
