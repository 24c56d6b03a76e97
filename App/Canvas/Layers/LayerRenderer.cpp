#include "Canvas/Layers/LayerRenderer.h"

#include <QPaintDevice>
#include <QPainter>

#include "Canvas/Layers/Layer.h"
#include "Canvas/Layers/LayerPainting.h"

namespace tesselwick {

namespace {

QRectF toQRect(const Rect& r) { return {r.minX(), r.minY(), r.width(), r.height()}; }

QRectF visibleArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    double ratio = device->devType() == QInternal::Image ? device->devicePixelRatioF() : 1;
    QRectF area(0, 0, device->width() / ratio, device->height() / ratio);
    if (painter.hasClipping()) area &= painter.transform().mapRect(painter.clipBoundingRect());
    return area;
}

}  // namespace

LayerRenderer::LayerRenderer(QPainter& painter, double mediaTime)
    : painter_(painter), time_(mediaTime), deviceClip_(visibleArea(painter)) {}

LayerRenderer::Stats LayerRenderer::render(QPainter& painter, const Layer& root, double mediaTime) {
    LayerRenderer renderer(painter, mediaTime);
    painter.save();
    QTransform base = painter.transform();
    double opacity = painter.opacity();
    renderer.paintTree(root, base, opacity);
    painter.restore();
    return renderer.stats_;
}

void LayerRenderer::paintTree(const Layer& layer, const QTransform& parentToDevice, double parentOpacity) {
    std::optional<LayerPresentation> presented;
    const LayerState* state = &layer.modelState();
    if (layer.hasAnimations()) {
        presented = layer.presentation(time_);
        state = &presented->state;
        stats_.animating = true;
    }
    const LayerState& s = *state;
    if (s.isHidden || !s.isDrawable()) return;
    double opacity = parentOpacity * s.opacity;
    if (!(opacity > 0)) return;
    QTransform toDevice = s.toSuperlayer().flattened() * parentToDevice;
    if (toDevice.isAffine()) {
        auto extent = layer.paintExtent();
        if (extent && !toDevice.mapRect(toQRect(*extent)).intersects(deviceClip_)) {
            ++stats_.culled;
            return;
        }
    }
    if (!s.isDoubleSided && toDevice.determinant() < 0) return;  // its back faces the viewer
    static const LayerExtras none;
    paintLayer(layer, s, toDevice, opacity, presented ? presented->extras : none);
}

void LayerRenderer::paintLayer(const Layer& layer, const LayerState& s, const QTransform& toDevice, double opacity,
                               const LayerExtras& extras) {
    ++stats_.painted;
    painter_.setTransform(toDevice);
    painter_.setOpacity(opacity);
    LayerPainting::paintShadow(painter_, s, toDevice);
    LayerPainting::paintBackground(painter_, s);
    if (layer.drawsItself()) {
        const_cast<Layer&>(layer).displayIfNeeded();  // the backing image is a cache of draw()
        LayerPainting::paintImage(painter_, s, layer.backingImage(), toDevice);
    }
    LayerPainting::paintImage(painter_, s, s.contents, toDevice);
    layer.paintContent(painter_, s, extras);

    const auto& order = layer.paintOrder();
    if (!order.empty()) {
        bool clips = s.masksToBounds;
        if (clips) {
            painter_.save();
            LayerPainting::clipToBounds(painter_, s);
        }
        QRectF savedClip = deviceClip_;
        if (clips) deviceClip_ &= toDevice.mapRect(toQRect(s.bounds));
        QTransform inner = s.sublayerTransform.isIdentity() ? toDevice : s.sublayerMatrix().flattened() * toDevice;
        for (const Layer* sublayer : order) paintTree(*sublayer, inner, opacity);
        deviceClip_ = savedClip;
        if (clips) painter_.restore();
        painter_.setTransform(toDevice);
        painter_.setOpacity(opacity);
    }
    LayerPainting::paintBorder(painter_, s);
}

}  // namespace tesselwick
