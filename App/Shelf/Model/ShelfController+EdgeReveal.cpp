/*
 * Opens the Shelf as a peek when the pointer rests at the right screen edge, and closes that peek
 * once the pointer has left. Pointer moves feed pointerMoved(), which starts or cancels one timer
 * per direction. Each timer looks at the pointer again when it fires, since it may have moved
 * meanwhile.
 */
#include "Shelf/Model/ShelfController.h"

namespace tesselwick {

void ShelfController::setEdgeReveal(bool enabled) {
    // Removing first keeps a second call with true from doubling the monitors.
    removeMonitors(mouseMonitors_);
    if (!enabled) return;
    // The pointer's location now, not the event's own.
    auto body = [](ShelfController& self, NativeWindow) {
        if (self.services_.screens) self.pointerMoved(self.services_.screens->pointer());
    };
    addMonitor(mouseMonitors_, EventMonitors::Scope::global, EventMonitors::Events::moves, body);
    addMonitor(mouseMonitors_, EventMonitors::Scope::local, EventMonitors::Events::moves, body);
}

void ShelfController::pointerMoved(Point point) {
    std::weak_ptr<ShelfController> weak = weak_from_this();
    if (isVisible_) {
        // A Shelf opened fully is not closed by pointer moves.
        if (!isPeeking_) return;
        if (shouldStayOpen(point)) {
            cancelTimer(leaveTimer_);
        } else if (!leaveTimer_) {
            leaveTimer_ = services_.loop->schedule(kLeaveDelay, [weak] {
                auto self = weak.lock();
                if (!self) return;
                self->leaveTimer_.reset();
                if (self->isPeeking_ && !self->shouldStayOpen(self->services_.screens->pointer())) self->hide();
            });
        }
        return;
    }
    if (!isAtRightEdge(point)) {
        cancelTimer(edgeTimer_);
        return;
    }
    // Further moves along the edge don't restart the wait; it counts from the first touch.
    if (edgeTimer_) return;
    double delay = services_.screens->anyButtonHeld() ? kDragEdgeDelay : kEdgeDelay;
    edgeTimer_ = services_.loop->schedule(delay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->edgeTimer_.reset();
        if (!self->isVisible_ && self->isAtRightEdge(self->services_.screens->pointer())) self->show(true);
    });
}

bool ShelfController::shouldStayOpen(Point point) const {
    if (!panel_) return false;
    Rect frame = panel_->frame();
    if (frame.insetBy(-kKeepOpenMargin, -kKeepOpenMargin).contains(point)) return true;
    // Bridges the gap between panel and screen edge, at the panel's height plus the margin.
    if (isAtRightEdge(point) && frame.minY() - kKeepOpenMargin <= point.y &&
        point.y <= frame.maxY() + kKeepOpenMargin) {
        return true;
    }
    // A held button, as in a drag, keeps the peek open wherever the pointer is.
    return services_.screens && services_.screens->anyButtonHeld();
}

}  // namespace tesselwick
