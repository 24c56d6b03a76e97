/*
 * Turns wheel and native gesture events into camera changes. A wheel event works out the next
 * camera here, while a gesture is passed to gestures_ with its position in the view. Key events
 * are looked at on their way through event() and then take their normal route.
 */
#include <QInputDevice>
#include <QNativeGestureEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include "Canvas/CanvasInput.h"
#include "Canvas/CanvasView.h"

namespace tesselwick {

void CanvasView::wheelEvent(QWheelEvent* event) {
    // Editing ends before the camera moves, and does so even when the scroll turns out to change
    // nothing.
    endTextEditing();
    const QInputDevice* device = event->device();
    bool touchpad = device && device->type() == QInputDevice::DeviceType::TouchPad;
    QPointF pixel = event->pixelDelta();
    QPoint angle = event->angleDelta();
    auto delta = CanvasInput::scrollDelta({pixel.x(), pixel.y()}, {double(angle.x()), double(angle.y())}, touchpad);
    bool command = event->modifiers().testFlag(Qt::ControlModifier);
    Point pointer{event->position().x(), event->position().y()};
    // No value means the camera stays as it is; the event is accepted either way, so it does not
    // travel on to a parent widget.
    if (auto next = CanvasInput::scrolled(camera(), delta, command, pointer)) setCamera(*next, true);
    event->accept();
}

bool CanvasView::event(QEvent* event) {
    // This only observes the key: the event still goes to the base class below, which delivers it
    // to keyPressEvent or keyReleaseEvent.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        modifierKeyEvent(*static_cast<QKeyEvent*>(event));
    if (event->type() != QEvent::NativeGesture) return LayerView::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    Point p{gesture->position().x(), gesture->position().y()};
    gestures_.magnify(gesture->value(), gesture->gestureType(), p);
    event->accept();
    return true;
}

void CanvasView::zoomAbout(Point viewPoint, double factor) { gestures_.zoomAbout(viewPoint, factor); }

bool CanvasView::pinchGroupsEnabled() const { return settings_.pinchGroups(); }

}  // namespace tesselwick
