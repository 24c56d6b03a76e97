#pragma once

#include <memory>
#include <vector>

#include "Canvas/Camera.h"
#include "Canvas/CanvasItem.h"
#include "Canvas/ChangedItems.h"
#include "Model/BallTransitionHandle.h"

namespace tesselwick {

// What the board controller asks of the canvas that shows its board. The
// controller holds it weakly and skips every call while it is gone. Main
// thread only. Camera, focus and group-animation calls join with their features.
class CanvasPort {
public:
    virtual ~CanvasPort() = default;

    // Brings the drawn items with these ids (ascending, each once) up to date
    // with the document, animated when animateNextChange asked for it.
    // `items` are the ids' items as the document holds them now, in id order.
    virtual void itemsChanged(const std::vector<UUID>& ids, const std::vector<ChangedItem>& items) = 0;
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

    // Starts in-place editing of a note's or label's text or a region's title.
    virtual void beginEditingText(const UUID& id) = 0;
    // Commits the text being edited in place, if any.
    virtual void endTextEditing() = 0;
    // Fits the board rectangle, with padding, at a zoom of at most `maxZoom`.
    virtual void zoom(const Rect& rect, bool animated, double maxZoom) = 0;
    // Opens the collapsed groups around the item and moves the camera to it.
    virtual void focus(const UUID& id) = 0;
    // Moves the camera so the board rectangle is in view; nothing when it is.
    virtual void reveal(const Rect& rect) = 0;

    // Group balls: records how the regions look before a collapse or expand.
    virtual void prepareBallTransition(const IDSet& ids, bool collapsing) = 0;
    // Builds a transition for every recorded region whose state changed;
    // interactive ones wait to be scrubbed, the others play to their end.
    virtual void runBallTransitions(bool interactive) = 0;
    // The region's running transition, or null.
    virtual std::shared_ptr<BallTransitionHandle> transition(const UUID& region) = 0;
    // Removes the region's finished transition and shows its layers again.
    virtual void finishTransition(const UUID& region) = 0;

    // The zoom control's camera calls. The camera now shown.
    virtual Camera camera() const { return {}; }
    // The view's bounds in view points (origin 0, 0).
    virtual Rect viewBounds() const { return {}; }
    // Shows the camera at once; with `notify`, publishes the zoom, stores the camera and schedules a save.
    virtual void setCamera(const Camera&, bool) {}
    // Puts the keyboard focus in the window's search field, at the next turn.
    virtual void focusToolbarSearch() {}
};

}  // namespace tesselwick
