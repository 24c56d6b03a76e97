/*
 * Paints a layer tree through a QPainter, from the model state or, for layers with animations,
 * from their presentation at one media time. Control runs from render() through paintTree(),
 * placeLayer() and paintLayer(), which paints the layer itself and recurses through
 * paintSublayers(); large still subtrees can take the paintFlat() route instead. Opacity and
 * transforms are passed down as arguments, while painterInDeviceSpace_ and deviceClip_ are shared
 * state that has to match the painter. Code that changes the painter's transform must go through
 * placePainter() or keep the flag in step itself.
 */
#include "Canvas/Layers/LayerRenderer.h"

#include <QPaintDevice>
#include <QPainter>

#include "Canvas/Layers/Layer.h"
#include "Canvas/Layers/LayerPainting.h"

namespace tesselwick {

namespace {

QRectF toQRect(const Rect& r) {
    if (r.size.width >= 0 && r.size.height >= 0) return {r.origin.x, r.origin.y, r.size.width, r.size.height};
    Rect s = r.standardized();
    return {s.origin.x, s.origin.y, s.size.width, s.size.height};
}

// An image's width is in device pixels while a widget's is in logical units, so only the image is
// divided by its ratio: 800 pixels at ratio 2 give 400. The clip is reported in logical
// coordinates and mapped to match.
QRectF visibleArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    double ratio = device->devType() == QInternal::Image ? device->devicePixelRatioF() : 1;
    QRectF area(0, 0, device->width() / ratio, device->height() / ratio);
    if (painter.hasClipping()) area &= painter.transform().mapRect(painter.clipBoundingRect());
    return area;
}

const LayerExtras kNoExtras;

// Sublayers from which on a still subtree is painted from its flat layout.
constexpr size_t kFlatMinimum = 16;

// Boards hold tens of thousands of layers, more than the caches hold: the
// next siblings and their sublayers are fetched while this one paints. What
// painting reads lies before the state's transforms.
void prefetch(const Layer* layer) {
    // One prefetch per 64 bytes up to the transform field: 200 bytes take four, at 0, 64, 128 and
    // 192. The loop counts on the model state lying inside the Layer object, and a field moved
    // behind transform would no longer be covered.
    const char* bytes = reinterpret_cast<const char*>(layer);
    const char* end = reinterpret_cast<const char*>(&layer->modelState().transform);
    for (const char* line = bytes; line < end; line += 64) __builtin_prefetch(line);
}

void prefetchSublayers(const Layer* layer) {
    const std::vector<Layer*>* order = layer->cachedPaintOrder();
    if (!order) return;
    for (size_t i = 0; i < order->size() && i < 4; ++i) prefetch((*order)[i]);
}

}  // namespace

LayerRenderer::LayerRenderer(QPainter& painter, double mediaTime)
    : painter_(painter), time_(mediaTime), deviceClip_(visibleArea(painter)) {}

LayerRenderer::Stats LayerRenderer::render(QPainter& painter, const Layer& root, double mediaTime) {
    LayerRenderer renderer(painter, mediaTime);
    painter.save();
    QTransform base = painter.transform();
    double opacity = painter.opacity();
    renderer.paintTree(root, SublayerSpace{base, base, std::nullopt}, opacity, false);
    painter.restore();
    return renderer.stats_;
}

void LayerRenderer::paintTree(const Layer& layer, const SublayerSpace& space, double parentOpacity, bool insideClip) {
    if (!layer.hasAnimations()) {
        Shown shown{layer.modelState(), kNoExtras, layer.isModelDrawable(), layer.hasIdentityTransform(),
                    layer.hasIdentitySublayerTransform(), false};
        placeLayer(layer, shown, space, parentOpacity, insideClip);
        return;
    }
    LayerPresentation presented = layer.presentation(time_);
    const LayerState& s = presented.state;
    Shown shown{s, presented.extras, s.isDrawable(), s.transform.isIdentity(), s.sublayerTransform.isIdentity(), true};
    stats_.animating = true;
    placeLayer(layer, shown, space, parentOpacity, insideClip);
}

void LayerRenderer::placeLayer(const Layer& layer, const Shown& shown, const SublayerSpace& space, double parentOpacity,
                               bool insideClip) {
    const LayerState& s = shown.state;
    bool drawable = shown.drawable, identityTransform = shown.identityTransform;
    if (s.isHidden || !drawable) return;
    double opacity = parentOpacity * s.opacity;
    // Opacities multiply down the tree, so 0.5 inside 0.5 paints at 0.25. At zero or NaN the
    // entire subtree is skipped.
    if (!(opacity > 0)) return;
    // The superlayer's sublayer transform acts in 3D (its perspective needs the
    // layer's depth) and the layer is flattened into the superlayer's plane after
    // it. A layer that stays in its plane can take the flattened form directly.
    QTransform toDevice = space.sublayer && !identityTransform
                              ? s.toSuperlayer().concat(*space.sublayer).flattened() * space.parentToDevice
                              : s.toSuperlayerPlane(identityTransform) * space.toDevice;
    // One bounds test per subtree; a subtree known to lie inside needs none below it.
    if (!insideClip && toDevice.isAffine()) {
        // Without an extent the subtree is neither culled nor known to be inside, so it is painted
        // and its sublayers are tested on their own. With a clip from 0 to 800, a box at 810 to
        // 900 is dropped, and one at 10 to 200 that also fits vertically spares its descendants
        // the test.
        if (auto extent = layer.paintExtent()) {
            QRectF device = toDevice.mapRect(toQRect(*extent));
            if (!device.intersects(deviceClip_)) {
                ++stats_.culled;
                return;
            }
            insideClip = deviceClip_.contains(device);
        }
    }
    if (!s.isDoubleSided && toDevice.determinant() < 0) return;  // its back faces the viewer
    paintLayer(layer, shown, toDevice, opacity, insideClip);
}

void LayerRenderer::paintLayer(const Layer& layer, const Shown& shown, const QTransform& toDevice, double opacity,
                               bool insideClip) {
    ++stats_.painted;
    const LayerState& s = shown.state;
    if (painter_.opacity() != opacity) painter_.setOpacity(opacity);
    const auto& order = layer.paintOrder();
    int parts = shown.presented ? s.ownPaintParts() : layer.ownPaint().parts;
    if (order.empty()) {
        paintLeaf(layer, shown, toDevice, parts);
        return;
    }
    if (parts > 0 || layer.drawsItself() || layer.hasContent()) {
        // A composite of several parts would bake the border in beneath the sublayers. With more
        // than one part the pieces are painted directly, and the border follows below, after the
        // sublayers.
        if (parts != 1 || !paintComposite(layer, shown, toDevice, parts)) paintOwn(layer, shown, toDevice);
    }
    paintSublayers(layer, shown, toDevice, opacity, insideClip);
    if (parts > 0 && s.borderWidth > 0 && !s.borderColor.isClear())
        LayerPainting::paintBorder(painter_, s, placePainter(toDevice));
}

void LayerRenderer::paintSublayers(const Layer& layer, const Shown& shown, const QTransform& toDevice, double opacity,
                                   bool insideClip) {
    const LayerState& s = shown.state;
    const auto& order = layer.paintOrder();
    bool clips = s.masksToBounds;
    // restore() brings back the painter's transform but not this flag, so the flag is saved
    // alongside; out of step, placePainter() would skip a transform change that is needed.
    bool savedSpace = painterInDeviceSpace_;
    if (clips) {
        painter_.save();
        LayerPainting::clipToBounds(painter_, s, placePainter(toDevice));
    }
    QRectF savedClip = deviceClip_;
    if (clips) deviceClip_ &= toDevice.mapRect(toQRect(s.bounds));
    SublayerSpace inner{toDevice, toDevice, std::nullopt};
    if (!shown.identitySublayerTransform) {
        inner.sublayer = s.sublayerMatrix();
        inner.toDevice = inner.sublayer->flattened() * toDevice;
    }
    const FlatSublayers* flat = order.size() >= kFlatMinimum ? layer.flatSublayers() : nullptr;
    const QTransform& plane = inner.toDevice;
    // paintFlat() works with two scales and an offset alone, so a plane that rotates, shears,
    // mirrors or projects takes the ordinary walk.
    if (flat && plane.type() <= QTransform::TxScale && plane.m11() > 0 && plane.m22() > 0) {
        paintFlat(*flat, plane, opacity);
    } else {
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 2 < order.size()) prefetch(order[i + 2]);
            if (i + 1 < order.size()) prefetchSublayers(order[i + 1]);
            paintTree(*order[i], inner, opacity, insideClip);
        }
    }
    deviceClip_ = savedClip;
    if (clips) {
        painter_.restore();
        painterInDeviceSpace_ = savedSpace;
    }
    // The sublayers may have left their own opacity on the painter, and paintLayer() draws the
    // border next.
    if (painter_.opacity() != opacity) painter_.setOpacity(opacity);
}

void LayerRenderer::paintLeaf(const Layer& layer, const Shown& shown, const QTransform& toDevice, int parts) {
    const LayerState& s = shown.state;
    bool selfDrawn = layer.drawsItself() || layer.hasContent();
    if (layer.shouldRasterize() && !selfDrawn && !shown.presented && parts > 0) {
        placePainter(QTransform());
        if (composite_.paintRasterized(painter_, s, toDevice)) {
            ++stats_.composited;
            return;
        }
    }
    if (paintComposite(layer, shown, toDevice, parts)) return;
    if (!selfDrawn && parts == 0) return;
    paintOwn(layer, shown, toDevice);
    if (s.borderWidth > 0 && !s.borderColor.isClear()) LayerPainting::paintBorder(painter_, s, placePainter(toDevice));
}

bool LayerRenderer::paintComposite(const Layer& layer, const Shown& shown, const QTransform& toDevice, int parts) {
    const LayerState& s = shown.state;
    // The composite's key and extent come from the model state and cover only the standard parts,
    // so neither animated values nor content a layer draws itself can go into it.
    if (layer.drawsItself() || layer.hasContent() || shown.presented) return false;
    // Several parts, or a background whose rounded outline shows: one cached image instead.
    bool roundedFill = parts == 1 && !s.backgroundColor.isClear() && LayerPainting::showsRounded(s, toDevice);
    if (parts < 2 && !roundedFill) return false;
    placePainter(QTransform());
    const Layer::OwnPaint& own = layer.ownPaint();
    if (!composite_.paint(painter_, s, own.extent, s.bounds.origin, own.key, toDevice, true)) return false;
    ++stats_.composited;
    return true;
}

void LayerRenderer::paintFlat(const FlatSublayers& flat, const QTransform& toDevice, double opacity) {
    // Mirrors the painter's opacity so that paintFlatItem() can skip redundant changes; it has to
    // start from the real value.
    paintedOpacity_ = painter_.opacity();
    double sx = toDevice.m11(), sy = toDevice.m22(), tx = toDevice.dx(), ty = toDevice.dy();
    double left = deviceClip_.left(), right = deviceClip_.right(), top = deviceClip_.top(),
           bottom = deviceClip_.bottom();
    for (const auto& group : flat.groups) {
        if (group.layers == 0) continue;  // hidden or transparent
        const Rect& e = group.extent;  // standardized
        double x0 = e.origin.x * sx + tx, y0 = e.origin.y * sy + ty;
        double x1 = x0 + e.size.width * sx, y1 = y0 + e.size.height * sy;
        // With sx 2 and tx 10, an extent from 5 to 25 covers 20 to 60 on the device. Being
        // negated, the test also drops groups with NaN edges, and one that merely touches the clip
        // is culled.
        if (!(x1 > left && x0 < right && y1 > top && y0 < bottom)) {
            ++stats_.culled;
            continue;
        }
        stats_.painted += static_cast<int>(group.layers);
        for (std::uint32_t i = group.begin; i < group.end; ++i) paintFlatItem(flat.items[i], sx, sy, tx, ty, opacity);
    }
    if (painter_.opacity() != opacity) painter_.setOpacity(opacity);
}

void LayerRenderer::paintFlatItem(const FlatSublayers::Item& item, double sx, double sy, double tx, double ty,
                                  double opacity) {
    using Kind = FlatSublayers::Kind;
    double shown = opacity * item.opacity;
    if (shown != paintedOpacity_) {
        painter_.setOpacity(shown);
        paintedOpacity_ = shown;
    }
    double dx = tx + item.dx * sx, dy = ty + item.dy * sy;
    // The radius is scaled by the geometric mean of both scales. Below one device pixel the
    // corners are filled square: radius 3 at scale 0.25 is 0.75.
    if (item.kind == Kind::fill && item.cornerRadius * std::sqrt(sx * sy) < 1) {
        placePainter(QTransform());
        const Rect& r = item.rect;
        painter_.fillRect(QRectF(r.origin.x * sx + dx, r.origin.y * sy + dy, r.size.width * sx, r.size.height * sy),
                          item.color);
        return;
    }
    const Layer& layer = *item.layer;
    if (item.kind == Kind::composite || item.kind == Kind::fill) {  // a fill here has rounded corners that show
        placePainter(QTransform());
        if (composite_.paint(painter_, shown, layer.modelState(), item.rect, item.origin, item.key, sx, sy, dx, dy,
                             &item.composite, true)) {
            ++stats_.composited;
            return;
        }
    }
    QTransform itemToDevice(sx, 0, 0, sy, dx, dy);
    // These flags can be set without asking because the layout accepts only drawable layers with
    // an identity transform, and a layer with sublayers only if its sublayer transform is identity
    // too.
    Shown model{layer.modelState(), kNoExtras, true, true, true, false};
    if (item.kind == Kind::fill) {
        paintOwn(layer, model, itemToDevice);  // a layer with sublayers paints its background alone here
        return;
    }
    paintLeaf(layer, model, itemToDevice, layer.ownPaint().parts);
}

// Draws from back to front: shadow, background, the layer's own drawing, contents, then subclass
// content. The border is left to the callers, as a layer with sublayers needs it on top of them.
void LayerRenderer::paintOwn(const Layer& layer, const Shown& shown, const QTransform& toDevice) {
    const LayerState& s = shown.state;
    QTransform map = placePainter(toDevice);
    LayerPainting::paintShadow(painter_, s, toDevice, map);
    LayerPainting::paintBackground(painter_, s, toDevice, map);
    if (layer.drawsItself() && layer.drawsIntoFrame()) {
        drawIntoFrame(layer, s, toDevice);
    } else if (layer.drawsItself()) {
        const_cast<Layer&>(layer).displayIfNeeded();  // the backing image is a cache of draw()
        LayerPainting::paintImage(painter_, s, layer.backingImage(), toDevice, map);
    }
    LayerPainting::paintImage(painter_, s, s.contents, toDevice, map);
    if (layer.hasContent()) {
        painter_.setTransform(toDevice);  // subclasses draw in layer points
        // The painter now holds the layer's transform; with the flag left set, the next layer
        // would take that for device space.
        painterInDeviceSpace_ = false;
        layer.paintContent(painter_, s, shown.extras);
    }
}

void LayerRenderer::drawIntoFrame(const Layer& layer, const LayerState& s, const QTransform& toDevice) {
    bool savedSpace = painterInDeviceSpace_;
    painter_.save();
    painter_.setTransform(toDevice);
    // Set after the transform, so the bounds are read in layer points; intersecting keeps the clip
    // of a masking ancestor.
    painter_.setClipRect(toQRect(s.bounds), Qt::IntersectClip);
    painter_.setRenderHint(QPainter::Antialiasing);  // as a backing image draws
    const_cast<Layer&>(layer).draw(painter_);
    painter_.restore();
    painterInDeviceSpace_ = savedSpace;
}

// Splits the mapping between painter and caller: the returned transform is what the caller still
// has to apply itself. For a shift or scale that is toDevice, with the painter at identity;
// otherwise the painter carries toDevice and the result is identity. QTransform's types are
// ordered, so <= TxScale covers identity, translation and scaling.
QTransform LayerRenderer::placePainter(const QTransform& toDevice) {
    // Layers that are only moved and scaled paint in device coordinates, which
    // spares the painter a transform change per layer.
    if (toDevice.type() <= QTransform::TxScale) {
        if (!painterInDeviceSpace_) {
            painter_.setTransform(QTransform());
            painterInDeviceSpace_ = true;
        }
        return toDevice;
    }
    if (painterInDeviceSpace_ || painter_.transform() != toDevice) painter_.setTransform(toDevice);
    painterInDeviceSpace_ = false;
    return {};
}

}  // namespace tesselwick
