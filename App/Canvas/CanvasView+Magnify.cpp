#include <QInputDevice>
#include <QNativeGestureEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <cmath>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasView.h"

namespace tesselwick {

void CanvasView::wheelEvent(QWheelEvent* event) {
    endTextEditing();
    const QInputDevice* device = event->device();
    bool touchpad = device && device->type() == QInputDevice::DeviceType::TouchPad;
    QPointF pixel = event->pixelDelta();
    QPoint angle = event->angleDelta();
    auto delta = CanvasInput::scrollDelta({pixel.x(), pixel.y()}, {double(angle.x()), double(angle.y())}, touchpad);
    bool command = event->modifiers().testFlag(Qt::ControlModifier);
    Point pointer{event->position().x(), event->position().y()};
    if (auto next = CanvasInput::scrolled(camera, delta, command, pointer)) setCamera(*next, true);
    event->accept();
}

bool CanvasView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        modifierKeyEvent(*static_cast<QKeyEvent*>(event));
    if (event->type() != QEvent::NativeGesture) return LayerView::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    Point p{gesture->position().x(), gesture->position().y()};
    magnify(gesture->value(), gesture->gestureType(), p);
    event->accept();
    return true;
}

void CanvasView::magnify(double magnification, Qt::NativeGestureType type, Point viewPoint) {
    endTextEditing();
    switch (type) {
        case Qt::BeginNativeGesture:
            // No cancelled phase arrives here: a new pinch before the end of the last cancels it.
            if (pinch) endPinch(true);
            pinch = pinchTarget(camera.toWorld(viewPoint));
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

void CanvasView::magnifyStep(double m, Point viewPoint) {
    endTextEditing();
    if (!std::isfinite(m)) return;
    auto board = controller.lock();
    if (!pinch || std::holds_alternative<PinchZooming>(*pinch)) {
        zoomAbout(viewPoint, 1 + m);
    } else if (auto* toggling = std::get_if<PinchToggling>(&*pinch)) {
        toggling->progress = CanvasInput::toggleProgress(toggling->progress, m, toggling->opening);
        if (board) board->updateInteractiveToggle(toggling->progress);
    } else if (auto* deciding = std::get_if<PinchDeciding>(&*pinch)) {
        auto choice = CanvasInput::decidePinch(m, deciding->opening);
        if (choice == CanvasInput::PinchChoice::wait) return;
        bool opening = deciding->opening;
        if (choice == CanvasInput::PinchChoice::toggle && board && board->beginInteractiveToggle(deciding->region)) {
            double progress = std::min(std::abs(m) / CanvasInput::kFullToggle, 1.0);
            pinch = PinchToggling{opening, progress};
            board->updateInteractiveToggle(progress);
            return;
        }
        pinch = PinchZooming{};
        zoomAbout(viewPoint, 1 + m);
    }
}

void CanvasView::endPinch(bool cancelled) {
    if (!pinch) return;
    PinchState ended = *pinch;
    pinch.reset();
    auto* toggling = std::get_if<PinchToggling>(&ended);
    if (!toggling) return;
    if (auto board = controller.lock()) board->finishInteractiveToggle(CanvasInput::keepsToggle(toggling->progress, cancelled));
}

void CanvasView::zoomAbout(Point viewPoint, double factor) {
    if (auto next = CanvasInput::zoomedAbout(camera, viewPoint, factor)) setCamera(*next, true);
}

bool CanvasView::pinchGroupsEnabled() const { return !pinchGroups || pinchGroups(); }

CanvasView::PinchState CanvasView::pinchTarget(Point world) const {
    auto board = controller.lock();
    if (!board || !pinchGroupsEnabled()) return PinchZooming{};
    const BoardDocument& document = board->document();
    const CanvasItem* ball = nullptr;
    int ballDepth = -1;
    for (const UUID& id : document.index().query(world)) {
        const CanvasItem* item = document.find(id);
        if (!item || item->kind != ItemKind::region || !item->isCollapsed || document.isHidden(id) ||
            !item->frame.contains(world))
            continue;
        if (int depth = document.depth(id); depth > ballDepth) {
            ball = item;
            ballDepth = depth;
        }
    }
    if (ball) return PinchDeciding{ball->id, true};
    auto header = regionHeader(world);
    if (!header || header->isCollapsed) return PinchZooming{};
    return PinchDeciding{header->id, false};
}

void CanvasView::smartMagnify(Point viewPoint) {
    auto board = controller.lock();
    if (!board) {
        zoomToFit(true);
        return;
    }
    auto hit = board->document().hitTest(camera.toWorld(viewPoint));
    if (hit && camera.zoom < CanvasInput::kSmartMagnifyBelow)
        animate(Camera::fitting(CanvasInput::magnifyTarget(hit->frame), usableViewport(), 60, 1.2), true);
    else
        zoomToFit(true);
}

}  // namespace tesselwick
