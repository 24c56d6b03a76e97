#include <cmath>

#include "Canvas/CanvasView.h"
#include "Layers/LayerTransaction.h"

namespace tesselwick {

namespace {

bool isUsable(const Camera& camera) {
    return std::isfinite(camera.zoom) && camera.zoom > 0 && camera.origin.isFinite();
}

Point centre(const Camera& camera, Size viewSize) {
    return {camera.origin.x + viewSize.width / 2 / camera.zoom, camera.origin.y + viewSize.height / 2 / camera.zoom};
}

double easeInOutCubic(double p) { return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2; }

}  // namespace

void CanvasView::setCamera(const Camera& next, bool notify) {
    // A zoom that is not a positive number or an origin that is not finite is no camera.
    if (!isUsable(next)) return;
    double oldZoom = camera.zoom;
    camera = next;
    {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        worldLayer_->setSublayerTransform(
            Transform3D::translation(-camera.origin.x, -camera.origin.y).concat(Transform3D::scale(camera.zoom, camera.zoom)));
        gridLayer_->camera = camera;
        gridLayer_->setNeedsDisplay();
        LayerTransaction::commit();
    }
    updateVisible();
    auto board = controller.lock();
    if (editingID() && board && board->document().find(*editingID())) positionEditor();
    if (camera.zoom != oldZoom) {
        hud->zoom.set(camera.zoom);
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
    if (safe.size.width > 200 && safe.size.height > 200) return safe;
    return bounds;
}

void CanvasView::stopCameraAnimation() {
    if (cameraAnimation) services_.loop->cancel(*cameraAnimation);
    cameraAnimation.reset();
    animation_.reset();
}

void CanvasView::animate(const Camera& target, bool animated) {
    stopCameraAnimation();
    if (!animated || reduceMotion() || width() <= 0) {
        setCamera(target, true);
        return;
    }
    if (!isUsable(target)) return;
    Size size = viewSize();
    animation_ = CameraAnimation{services_.loop->now(), camera, target, size, centre(camera, size), centre(target, size)};
    cameraAnimation = services_.loop->schedule(kCameraTick, onView([](CanvasView& view) { view.stepCameraAnimation(); }));
}

void CanvasView::stepCameraAnimation() {
    cameraAnimation.reset();
    if (!animation_) return;
    const CameraAnimation a = *animation_;
    double p = std::min((services_.loop->now() - a.start) / kCameraAnimationDuration, 1.0);
    if (p >= 1) {
        animation_.reset();
        setCamera(a.to, true);
        return;
    }
    double e = easeInOutCubic(p);
    double z = std::exp(std::log(a.from.zoom) + (std::log(a.to.zoom) - std::log(a.from.zoom)) * e);
    Point c{a.fromCentre.x + (a.toCentre.x - a.fromCentre.x) * e, a.fromCentre.y + (a.toCentre.y - a.fromCentre.y) * e};
    Camera frame;
    frame.origin = {c.x - a.viewSize.width / 2 / z, c.y - a.viewSize.height / 2 / z};
    frame.zoom = Camera::clamp(z);
    setCamera(frame, false);
    // The repeating timer: the next tick is scheduled after this one ran.
    cameraAnimation = services_.loop->schedule(kCameraTick, onView([](CanvasView& view) { view.stepCameraAnimation(); }));
}

void CanvasView::zoom(const Rect& rect, bool animated, double maxZoom) {
    animate(Camera::fitting(rect, usableViewport(), 60, maxZoom), animated);
}

void CanvasView::zoomToFit(bool animated) {
    auto board = controller.lock();
    if (!board) return;
    if (auto bounds = board->document().contentBounds()) zoom(*bounds, animated, 1.5);
}

void CanvasView::zoomToSelection() {
    auto board = controller.lock();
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
    if (!std::isfinite(z) || z == camera.zoom) return;
    Point m{width() / 2.0, height() / 2.0};
    double next = Camera::clamp(z);
    Camera moved;
    moved.origin = {camera.origin.x + m.x / camera.zoom - m.x / next, camera.origin.y + m.y / camera.zoom - m.y / next};
    moved.zoom = next;
    setCamera(moved, true);
}

void CanvasView::focus(const UUID& id) {
    auto board = controller.lock();
    if (!board) return;
    const CanvasItem* item = board->document().find(id);
    if (!item) return;
    Rect frame = item->frame;
    if (board->document().isHidden(id) && item->parentID) {
        IDSet collapsed;
        for (const UUID& ancestor : ancestorRegions(id))
            if (const CanvasItem* group = board->document().find(ancestor); group && group->isCollapsed)
                collapsed.insert(ancestor);
        if (!collapsed.empty()) board->toggleCollapse(collapsed);
    }
    Rect target(frame.origin.x - 1.5 * frame.size.width, frame.origin.y - 1.2 * frame.size.height,
                frame.size.width * 4, frame.size.height * 3.4);
    zoom(target, true, 1.2);
}

std::vector<UUID> CanvasView::ancestorRegions(const UUID& id) const {
    std::vector<UUID> result;
    auto board = controller.lock();
    if (!board) return result;
    const CanvasItem* item = board->document().find(id);
    std::optional<UUID> current = item ? item->parentID : std::nullopt;
    while (current && result.size() < 64) {
        result.push_back(*current);
        const CanvasItem* parent = board->document().find(*current);
        if (!parent) break;
        current = parent->parentID;
    }
    return result;
}

}  // namespace tesselwick
