/*
 * Turns Qt mouse events into calls on the gesture handler and gives that handler its way back into
 * the view. The left button drives presses, drags and releases with a click count, while the
 * middle and extra buttons pan. Moves without one of these buttons go to the hover code instead.
 * Right button events are left to the base class.
 */
#include <QMouseEvent>

#include "Canvas/CanvasView.h"
#include "Canvas/QuietTransaction.h"

namespace tesselwick {

namespace {

// The middle, back, forward and further buttons pan; the right one opens the menu.
bool isOtherButton(Qt::MouseButton button) { return button != Qt::LeftButton && button != Qt::RightButton; }

}  // namespace

// Forwards to the view through a plain reference, so it must not be used after the view is gone.
// Being nested, it can reach members that are not public.
class CanvasView::GestureHost final : public CanvasGestureHost {
public:
    explicit GestureHost(CanvasView& view) : view_(view) {}

    std::shared_ptr<BoardController> board() const override { return view_.controller_.lock(); }
    const Camera& camera() const override { return view_.camera(); }
    void setCamera(const Camera& camera, bool notify) override { view_.setCamera(camera, notify); }
    void animateCamera(const Camera& target) override { view_.animate(target, true); }
    void zoomToFit() override { view_.zoomToFit(true); }
    Rect usableViewport() const override { return view_.usableViewport(); }
    Size viewSize() const override { return view_.viewSize(); }
    // Ends a running video scrub, though the card stays hovered, and takes the keyboard focus so
    // that following key events come to the view.
    void pressed() override {
        if (const std::optional<UUID>& hovered = view_.pointer_.hoveredID())
            if (auto found = view_.layers_.find(*hovered); found != view_.layers_.end())
                found->second->endScrub();
        view_.setFocus(Qt::MouseFocusReason);
    }
    bool spaceHeld() const override { return view_.pointer_.spaceHeld(); }
    void setSpaceUsedForPan(bool used) override { view_.pointer_.setSpaceUsedForPan(used); }
    void setCursorShape(Qt::CursorShape shape) override { view_.setCursor(shape); }
    void beginEditingText(const UUID& id) override { view_.beginEditingText(id); }
    void endTextEditing() override { view_.endTextEditing(); }
    void createTextItem(ItemKind kind, Point world) override { view_.createTextItem(kind, world); }
    void handleDoubleClick(Point world) override { view_.handleDoubleClick(world); }
    std::optional<CanvasItem> regionHeader(Point world) const override { return view_.regionHeader(world); }
    std::optional<CanvasColumnEdge> columnEdge(Point world) const override { return view_.columnEdge(world); }
    std::optional<UUID> connector(Point world) const override { return view_.connector(world); }
    TitleSpace titleSpace(const CanvasItem& group) const override { return view_.currentTitleSpace(group); }
    void animateNextChange(double duration) override { view_.animateNextChange(duration); }
    void cancelNextAnimation() override { view_.changeAnimation_.cancel(); }
    void setCarried(const IDSet& ids) override { view_.changeAnimation_.setCarried(ids); }
    void beginFileDrag(const IDSet& ids, Point viewPoint) override { view_.beginFileDrag(ids, viewPoint); }
    ActionWheelPort* wheel() const override { return view_.wheel_.get(); }
    void setWheelAlternate(bool alternate, Point at) override { view_.wheels_.setAlternate(alternate, at); }
    void overviewGestureEnded() override { view_.overviewGestureEnded(); }
    void showOverlay(const LayerPath& path) override {
        QuietTransaction quiet;
        view_.overlay_->setPath(path);
    }
    void pointerAt(Point world) override { view_.pointer_.pointerAt(world); }
    bool pinchGroupsEnabled() const override { return view_.pinchGroupsEnabled(); }

private:
    CanvasView& view_;
};

std::unique_ptr<CanvasGestureHost> CanvasView::makeGestureHost() { return std::make_unique<GestureHost>(*this); }

// The world point is computed with the camera as it is now. It is not updated if the camera moves
// later, so each event needs a fresh conversion.
CanvasView::PointerEvent CanvasView::pointerEvent(const QMouseEvent& event) const {
    Point view{event.position().x(), event.position().y()};
    Qt::KeyboardModifiers modifiers = event.modifiers();
    return PointerEvent{view, camera().toWorld(view), modifiers.testFlag(Qt::ShiftModifier),
                        modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier)};
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        gestures_.mouseDown(pointerEvent(*event), 1);
    } else if (isOtherButton(event->button())) {
        // A pan gets the view position alone, since the world point under the pointer depends on
        // the camera that the pan is moving.
        gestures_.beginPan(pointerEvent(*event).view);
    } else {
        LayerView::mousePressEvent(event);
    }
}

// Qt reports the second press of a double click here; a third quick press
// arrives as a plain press again.
void CanvasView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button counts to two. Other buttons are treated as a plain press, so a quick
    // second middle click begins a pan again and its release has a pan to end.
    if (event->button() == Qt::LeftButton)
        gestures_.mouseDown(pointerEvent(*event), 2);
    else
        mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    // The right button is masked out: moving with it alone still counts as hovering, while left
    // and right together remain a drag.
    Qt::MouseButtons pressed = event->buttons() & ~Qt::MouseButtons(Qt::RightButton);
    if (pressed)
        gestures_.mouseDragged(pointerEvent(*event));
    else if (isActiveWindow())
        mouseMoved(pointerEvent(*event).view);
    else
        LayerView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    // Uses button(), the one that was just let go; buttons() no longer contains it at this point.
    // The branches mirror those of the press, so each gesture is ended by the button kind that
    // began it.
    if (event->button() == Qt::LeftButton)
        gestures_.mouseUp(pointerEvent(*event));
    else if (isOtherButton(event->button()))
        gestures_.endPan();
    else
        LayerView::mouseReleaseEvent(event);
}

void CanvasView::abandonGestures() { gestures_.abandon(); }

}  // namespace tesselwick
