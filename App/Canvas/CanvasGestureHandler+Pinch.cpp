/*
 * Routes native trackpad gestures to camera zooms or to the interactive opening and closing of a
 * group. A begin picks the state from what lies under the pointer, zoom steps advance it, and the
 * end settles it. Over a group the pinch stays undecided until decidePinch chooses; from then on
 * it keeps to toggling or zooming until it ends. pinch_ carries this between events, and a zoom
 * step without it just zooms.
 */
#include <cmath>

#include "Canvas/CanvasGestureHandler.h"
#include "Canvas/CanvasInput.h"

namespace tesselwick {

void CanvasGestureHandler::magnify(double magnification, Qt::NativeGestureType type, Point viewPoint) {
    host_.endTextEditing();
    switch (type) {
        case Qt::BeginNativeGesture:
            // No cancelled phase arrives here: a new pinch_ before the end of the last cancels it.
            if (pinch_) endPinch(true);
            pinch_ = pinchTarget(host_.camera().toWorld(viewPoint));
            break;
        case Qt::ZoomNativeGesture:
            magnifyStep(magnification, viewPoint);
            break;
        case Qt::EndNativeGesture:
            endPinch(false);
            break;
        case Qt::SmartZoomNativeGesture:
            smartMagnify(viewPoint);
            break;
        default:
            break;
    }
}

void CanvasGestureHandler::magnifyStep(double m, Point viewPoint) {
    host_.endTextEditing();
    if (!std::isfinite(m)) return;
    auto board = host_.board();
    if (!pinch_ || std::holds_alternative<PinchZooming>(*pinch_)) {
        // The step is relative: 0.1 multiplies the zoom by 1.1, and -0.1 by 0.9.
        zoomAbout(viewPoint, 1 + m);
    } else if (auto* toggling = std::get_if<PinchToggling>(&*pinch_)) {
        toggling->progress = CanvasInput::toggleProgress(toggling->progress, m, toggling->opening);
        if (board) board->updateInteractiveToggle(toggling->progress);
    } else if (auto* deciding = std::get_if<PinchDeciding>(&*pinch_)) {
        auto choice = CanvasInput::decidePinch(m, deciding->opening);
        if (choice == CanvasInput::PinchChoice::wait) return;
        // Copied first, because assigning pinch_ below destroys the PinchDeciding that deciding
        // points to.
        bool opening = deciding->opening;
        // If the board refuses the toggle, control falls through and the rest of the pinch zooms,
        // starting with this step.
        if (choice == CanvasInput::PinchChoice::toggle && board && board->beginInteractiveToggle(deciding->region)) {
            double progress = std::min(std::abs(m) / CanvasInput::kFullToggle, 1.0);
            pinch_ = PinchToggling{opening, progress};
            board->updateInteractiveToggle(progress);
            return;
        }
        pinch_ = PinchZooming{};
        zoomAbout(viewPoint, 1 + m);
    }
}

void CanvasGestureHandler::endPinch(bool cancelled) {
    if (!pinch_) return;
    // Copied and cleared before the board is called, so pinch_ is already empty while the toggle
    // finishes.
    PinchState ended = *pinch_;
    pinch_.reset();
    auto* toggling = std::get_if<PinchToggling>(&ended);
    if (!toggling) return;
    if (auto board = host_.board())
        board->finishInteractiveToggle(CanvasInput::keepsToggle(toggling->progress, cancelled));
}

void CanvasGestureHandler::zoomAbout(Point viewPoint, double factor) {
    if (auto next = CanvasInput::zoomedAbout(host_.camera(), viewPoint, factor)) host_.setCamera(*next, true);
}

CanvasGestureHandler::PinchState CanvasGestureHandler::pinchTarget(Point world) const {
    auto board = host_.board();
    if (!board || !host_.pinchGroupsEnabled()) return PinchZooming{};
    const BoardDocument& document = board->document();
    const CanvasItem* ball = nullptr;
    int ballDepth = -1;
    for (const UUID& id : document.index().query(world)) {
        const CanvasItem* item = document.find(id);
        if (!item || item->kind != ItemKind::region || !item->isCollapsed || document.isHidden(id) ||
            !item->frame.contains(world))
            continue;
        // The deepest collapsed region wins. Starting at -1 lets a region at depth 0 qualify, and
        // a tie keeps the first one found.
        if (int depth = document.depth(id); depth > ballDepth) {
            ball = item;
            ballDepth = depth;
        }
    }
    if (ball) return PinchDeciding{ball->id, true};
    // An open group can be pinched closed only from its header; elsewhere inside it the pinch
    // zooms.
    auto header = host_.regionHeader(world);
    if (!header || header->isCollapsed) return PinchZooming{};
    return PinchDeciding{header->id, false};
}

void CanvasGestureHandler::smartMagnify(Point viewPoint) {
    auto board = host_.board();
    if (!board) {
        host_.zoomToFit();
        return;
    }
    auto hit = board->document().hitTest(host_.camera().toWorld(viewPoint));
    // Zooms in on the hit item only while the camera is below the threshold; otherwise the gesture
    // goes back to the whole board.
    if (hit && host_.camera().zoom < CanvasInput::kSmartMagnifyBelow)
        host_.animateCamera(Camera::fitting(CanvasInput::magnifyTarget(hit->frame), host_.usableViewport(), 60, 1.2));
    else
        host_.zoomToFit();
}

}  // namespace tesselwick
