/*
 * Moves the canvas's camera and keeps what depends on it in step. Jumps, zooms and animation steps
 * all end in setCamera(), which updates the world and grid layers, the visible items and an open
 * text editor. The zoom helpers work out a rectangle and pass it through zoom() to animate(),
 * which either sets the camera at once or lets the animator tick. With `notify`, the board is
 * given the camera too; during an animation that happens on the last frame.
 */
#include <cmath>

#include "Canvas/CanvasView.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {

namespace {

// NaN fails the finite test; a zoom of 0 would break the divisions by zoom elsewhere.
bool isUsable(const Camera& camera) {
    return std::isfinite(camera.zoom) && camera.zoom > 0 && camera.origin.isFinite();
}

}  // namespace

void CanvasView::setCamera(const Camera& next, bool notify) {
    // A zoom that is not a positive number or an origin that is not finite is no camera.
    if (!isUsable(next)) return;
    // Copied before the animator takes the new camera, so the two zooms can be compared below.
    double oldZoom = camera().zoom;
    cameraAnimator_.setCamera(next);
    const Camera& camera = cameraAnimator_.camera();
    {
        LayerTransaction::begin();
        // Without this the layers could animate to the new transform by themselves and lag behind
        // the camera.
        LayerTransaction::setDisableActions(true);
        // Moves first, then scales: with origin (100, 40) and zoom 2, canvas point (110, 50) lands
        // at (20, 20).
        worldLayer_->setSublayerTransform(
            Transform3D::translation(-camera.origin.x, -camera.origin.y).concat(Transform3D::scale(camera.zoom, camera.zoom)));
        gridLayer_->camera = camera;
        gridLayer_->setNeedsDisplay();
        LayerTransaction::commit();
    }
    updateVisible();
    auto board = controller_.lock();
    if (editingID() && board && board->document().find(*editingID())) positionEditor();
    // Panning alone leaves the zoom display and the settling untouched.
    if (camera.zoom != oldZoom) {
        hud_->zoom.set(camera.zoom);
        scheduleSettle();
    }
    if (notify && board) {
        board->setCamera(camera);
    }
}

Rect CanvasView::usableViewport() const {
    Rect bounds(0, 0, width(), height());
    Rect safe(safeAreaInsets_.left(), safeAreaInsets_.top(),
              width() - safeAreaInsets_.left() - safeAreaInsets_.right(),
              height() - safeAreaInsets_.top() - safeAreaInsets_.bottom());
    // The safe area counts only when more than 200 remain both ways; otherwise the whole view is
    // used.
    if (safe.size.width > 200 && safe.size.height > 200) return safe;
    return bounds;
}

void CanvasView::stopCameraAnimation() { cameraAnimator_.stop(); }

// A running animation is stopped first, so its later ticks do not overwrite the new target. A view
// without width, or reduced motion, jumps straight there.
void CanvasView::animate(const Camera& target, bool animated) {
    stopCameraAnimation();
    if (!animated || reduceMotion() || width() <= 0) {
        setCamera(target, true);
        return;
    }
    if (!isUsable(target)) return;
    cameraAnimator_.start(target, viewSize(), onView([](CanvasView& view) { view.stepCameraAnimation(); }));
}

void CanvasView::stepCameraAnimation() {
    const std::optional<CameraAnimator::Frame> frame = cameraAnimator_.step();
    if (!frame) return;
    // Only the last frame is stored and published.
    setCamera(frame->camera, frame->last);
    // The repeating timer: the next tick is scheduled after this one ran.
    if (!frame->last) cameraAnimator_.scheduleNextTick();
}

void CanvasView::zoom(const Rect& rect, bool animated, double maxZoom) {
    animate(Camera::fitting(rect, usableViewport(), 60, maxZoom), animated);
}

void CanvasView::zoomToFit(bool animated) {
    auto board = controller_.lock();
    if (!board) return;
    if (auto bounds = board->document().contentBounds()) zoom(*bounds, animated, 1.5);
}

// Fits the union of the selected frames. Selected ids missing from the document are skipped, and
// if none is left the whole content is shown.
void CanvasView::zoomToSelection() {
    auto board = controller_.lock();
    if (!board) return;
    std::optional<Rect> united;
    for (const UUID& id : board->selection())
        if (const CanvasItem* item = board->document().find(id))
            united = united ? united->united(item->frame) : item->frame;
    if (united) {
        zoom(*united, true, 2);
    } else if (auto bounds = board->document().contentBounds()) {
        zoom(*bounds, true, 1.5);
    }
}

void CanvasView::setZoom(double z) {
    const Camera& shown = camera();
    if (!std::isfinite(z) || z == shown.zoom) return;
    Point m{width() / 2.0, height() / 2.0};
    double next = Camera::clamp(z);
    Camera moved;
    // Keeps the canvas point at the view's centre in place. In a view 800 wide with origin 0,
    // going from zoom 1 to 2 moves the origin to 400 - 200 = 200, and (400 - 200) * 2 is again
    // 400.
    moved.origin = {shown.origin.x + m.x / shown.zoom - m.x / next, shown.origin.y + m.y / shown.zoom - m.y / next};
    moved.zoom = next;
    setCamera(moved, true);
}

void CanvasView::focus(const UUID& id) {
    auto board = controller_.lock();
    if (!board) return;
    const CanvasItem* item = board->document().find(id);
    if (!item) return;
    // Copied, because toggling the groups below changes the document `item` points into.
    Rect frame = item->frame;
    if (board->document().isHidden(id) && item->parentID) {
        // Only collapsed ancestors are gathered, since toggling an open one would close it.
        IDSet collapsed;
        for (const UUID& ancestor : ancestorRegions(id))
            if (const CanvasItem* group = board->document().find(ancestor); group && group->isCollapsed)
                collapsed.insert(ancestor);
        if (!collapsed.empty()) board->toggleCollapse(collapsed);
    }
    // Leaves 1.5 widths at each side and 1.2 heights above and below, so the item sits in the
    // middle: 1.5 + 1 + 1.5 = 4.
    Rect target(frame.origin.x - 1.5 * frame.size.width, frame.origin.y - 1.2 * frame.size.height,
                frame.size.width * 4, frame.size.height * 3.4);
    zoom(target, true, 1.2);
}

std::vector<UUID> CanvasView::ancestorRegions(const UUID& id) const {
    std::vector<UUID> result;
    auto board = controller_.lock();
    if (!board) return result;
    const CanvasItem* item = board->document().find(id);
    std::optional<UUID> current = item ? item->parentID : std::nullopt;
    // Listed from the nearest parent outwards. The limit of 64 ends the walk even if parents form
    // a loop.
    while (current && result.size() < 64) {
        result.push_back(*current);
        const CanvasItem* parent = board->document().find(*current);
        if (!parent) break;
        current = parent->parentID;
    }
    return result;
}

}  // namespace tesselwick
