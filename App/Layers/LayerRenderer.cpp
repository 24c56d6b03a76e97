#include "Layers/LayerRenderer.h"

#include <QPaintDevice>
#include <QPainter>
#include <bit>
#include <cmath>

#include "Layers/Layer.h"
#include "Layers/LayerPainting.h"
#include "Layers/private/FrameTarget.h"
#include "Layers/private/ImageBlit.h"

namespace tesselwick {

namespace {

QRectF toQRect(const Rect& r) {
    if (r.size.width >= 0 && r.size.height >= 0) return {r.origin.x, r.origin.y, r.size.width, r.size.height};
    Rect s = r.standardized();
    return {s.origin.x, s.origin.y, s.size.width, s.size.height};
}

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

LayerRenderer::LayerRenderer(QPainter& painter, double mediaTime, const std::optional<QRectF>& area)
    : painter_(painter), time_(mediaTime), deviceClip_(visibleArea(painter)) {
    if (area) deviceClip_ &= *area;
    if (!painter.hasClipping()) pixelClip_ = QRect(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29);  // none
    target_ = std::make_unique<FrameTarget>(painter, pixelClip_);
}

LayerRenderer::~LayerRenderer() = default;

LayerRenderer::Stats LayerRenderer::render(QPainter& painter, const Layer& root, double mediaTime,
                                           const std::optional<QRectF>& area) {
    LayerRenderer renderer(painter, mediaTime, area);
    painter.save();
    QTransform base = painter.transform();
    double opacity = painter.opacity();
    renderer.target_->beginHolding();  // large composites are copied together, at the end or before other drawing
    renderer.paintTree(root, SublayerSpace{base, base, std::nullopt}, opacity, false);
    renderer.target_->endHolding();
    painter.restore();
    renderer.stats_.made = renderer.composite_.made();
    return renderer.stats_;
}

namespace {

// A layer's place as render() finds it, in the same steps, from model values.
struct Place {
    QTransform toDevice;
    QTransform innerToDevice;  // where its sublayers that stay in its plane go
    std::optional<Transform3D> sublayer;
    bool shown = true;
};

std::optional<Place> placeOf(const Layer& layer) {
    if (layer.hasAnimations()) return std::nullopt;  // presented values differ from the model's
    const LayerState& s = layer.modelState();
    const bool identity = layer.hasIdentityTransform();
    Place place;
    if (const Layer* superlayer = layer.superlayer()) {
        std::optional<Place> above = placeOf(*superlayer);
        if (!above) return std::nullopt;
        place.toDevice = above->sublayer && !identity
                             ? s.toSuperlayer().concat(*above->sublayer).flattened() * above->toDevice
                             : s.toSuperlayerPlane(identity) * above->innerToDevice;
        place.shown = above->shown;
    } else {
        place.toDevice = s.toSuperlayerPlane(identity);
    }
    place.shown = place.shown && !s.isHidden && layer.isModelDrawable() && s.opacity > 0;
    place.innerToDevice = place.toDevice;
    if (!layer.hasIdentitySublayerTransform()) {
        place.sublayer = s.sublayerMatrix();
        place.innerToDevice = place.sublayer->flattened() * place.toDevice;
    }
    return place;
}

}  // namespace

std::optional<QRectF> LayerRenderer::deviceRect(const Layer& layer, const Rect& rect) {
    std::optional<Place> place = placeOf(layer);
    if (!place || !place->toDevice.isAffine()) return std::nullopt;
    if (!place->shown) return QRectF();
    return place->toDevice.mapRect(toQRect(rect));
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
    if (!(opacity > 0)) return;
    // The superlayer's sublayer transform acts in 3D (its perspective needs the
    // layer's depth) and the layer is flattened into the superlayer's plane after
    // it. A layer that stays in its plane can take the flattened form directly.
    QTransform toDevice = space.sublayer && !identityTransform
                              ? s.toSuperlayer().concat(*space.sublayer).flattened() * space.parentToDevice
                              : s.toSuperlayerPlane(identityTransform) * space.toDevice;
    // One bounds test per subtree; a subtree known to lie inside needs none below it.
    if (!insideClip && toDevice.isAffine()) {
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
    bool savedSpace = painterInDeviceSpace_;
    if (clips) {
        painter_.save();
        LayerPainting::clipToBounds(painter_, s, placePainter(toDevice, false));  // held drawings keep their own clips
    }
    QRectF savedClip = deviceClip_;
    std::optional<QRect> savedPixelClip = pixelClip_;
    std::optional<ImageBlit::ClipNote> note;
    if (clips) {
        deviceClip_ &= toDevice.mapRect(toQRect(s.bounds));
        pixelClip_ = pixelClipWithin(s.bounds, LayerPainting::isRounded(s), toDevice);
        note.emplace(painter_, pixelClip_);
    }
    SublayerSpace inner{toDevice, toDevice, std::nullopt};
    if (!shown.identitySublayerTransform) {
        inner.sublayer = s.sublayerMatrix();
        inner.toDevice = inner.sublayer->flattened() * toDevice;
    }
    const FlatSublayers* flat = order.size() >= kFlatMinimum ? layer.flatSublayers() : nullptr;
    const QTransform& plane = inner.toDevice;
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
    pixelClip_ = savedPixelClip;
    if (clips) {
        painter_.restore();
        painterInDeviceSpace_ = savedSpace;
    }
    if (painter_.opacity() != opacity) painter_.setOpacity(opacity);
}

void LayerRenderer::paintLeaf(const Layer& layer, const Shown& shown, const QTransform& toDevice, int parts) {
    const LayerState& s = shown.state;
    bool selfDrawn = layer.drawsItself() || layer.hasContent();
    // Animated too: a layer moved or resized by its animations keeps its image while its look holds.
    if (layer.shouldRasterize() && !selfDrawn && parts > 0) {
        placePainter(QTransform(), false);  // the tile is held too, or flushes before it draws
        if (composite_.paintRasterized(*target_, layer, s, toDevice, pixelClip_ ? &*pixelClip_ : nullptr)) {
            ++stats_.composited;
            return;
        }
    }
    // Animated, a leaf keeps an image only when rasterized, as above.
    if (!shown.presented && paintComposite(layer, shown, toDevice, parts)) return;
    if (!selfDrawn && parts == 0) return;
    paintOwn(layer, shown, toDevice);
    if (s.borderWidth > 0 && !s.borderColor.isClear()) LayerPainting::paintBorder(painter_, s, placePainter(toDevice));
}

bool LayerRenderer::paintComposite(const Layer& layer, const Shown& shown, const QTransform& toDevice, int parts) {
    const LayerState& s = shown.state;
    if (layer.drawsItself() || layer.hasContent()) return false;
    const Layer::OwnPaint& own = layer.ownPaint();
    // An animation that only moves a layer under its sublayers leaves its look
    // the model's: its composite holds. One that changes the look would make an image a frame.
    if (shown.presented && s.ownPaintKey() != own.key) return false;
    // Several parts, or a background whose rounded outline shows: one cached image instead.
    bool roundedFill = parts == 1 && !s.backgroundColor.isClear() && LayerPainting::showsRounded(s, toDevice);
    if (parts < 2 && !roundedFill) return false;
    placePainter(QTransform(), false);
    if (!composite_.paint(*target_, s, own.extent, s.bounds.origin, own.key, toDevice, true)) return false;
    ++stats_.composited;
    return true;
}

void LayerRenderer::paintFlat(const FlatSublayers& flat, const QTransform& toDevice, double opacity) {
    paintedOpacity_ = painter_.opacity();
    double sx = toDevice.m11(), sy = toDevice.m22(), tx = toDevice.dx(), ty = toDevice.dy();
    double left = deviceClip_.left(), right = deviceClip_.right(), top = deviceClip_.top(),
           bottom = deviceClip_.bottom();
    // The visible area in the sublayer plane, a pixel wider: the groups near it
    // are tested, the others are off screen and counted as culled.
    Rect area((left - 1 - tx) / sx, (top - 1 - ty) / sy, (right - left + 2) / sx, (bottom - top + 2) / sy);
    std::vector<std::uint32_t> near = std::move(nearGroups_);  // kept for its capacity
    bool gridded = flat.groupsNear(area, near);
    if (gridded) stats_.culled += static_cast<int>(flat.groups.size() - near.size());
    size_t count = gridded ? near.size() : flat.groups.size();
    for (size_t n = 0; n < count; ++n) {
        const FlatSublayers::Group& group = flat.groups[gridded ? near[n] : n];
        if (group.layers == 0) continue;  // hidden or transparent
        const Rect& e = group.extent;  // standardized
        double x0 = e.origin.x * sx + tx, y0 = e.origin.y * sy + ty;
        double x1 = x0 + e.size.width * sx, y1 = y0 + e.size.height * sy;
        if (!(x1 > left && x0 < right && y1 > top && y0 < bottom)) {
            ++stats_.culled;
            continue;
        }
        stats_.painted += static_cast<int>(group.layers);
        if (group.composable && opacity == 1 && paintFlatGroup(flat, group, sx, sy, tx, ty)) continue;
        // A ball's many tiles and their kept images lie scattered in memory: fetched a few tiles ahead,
        // each stage reading what the one before fetched. Small groups are not worth it.
        bool ahead = group.end - group.begin >= kFlatMinimum;
        bool held = ahead && target_->holds();
        for (std::uint32_t i = group.begin; i < group.end; ++i) {
            if (ahead) {
                if (i + 6 < group.end) prefetch(flat.items[i + 6].layer);
                if (i + 4 < group.end) LayerComposite::prefetchRasterized(*flat.items[i + 4].layer);
                if (i + 2 < group.end) LayerComposite::prefetchRasterizedPixels(*flat.items[i + 2].layer, held);
            }
            paintFlatItem(flat.items[i], sx, sy, tx, ty, opacity);
        }
    }
    nearGroups_ = std::move(near);
    if (painter_.opacity() != opacity) painter_.setOpacity(opacity);
}

// A sublayer's opaque fills and composites drawn as one image at the device
// scale: one blit, each pixel once, instead of one per part. The image is laid
// on whole device pixels and its parts land on the pixels painting them one by
// one would take, so it is told apart by the scale and those pixels.
bool LayerRenderer::paintFlatGroup(const FlatSublayers& flat, const FlatSublayers::Group& group, double sx, double sy,
                                   double tx, double ty) {
    constexpr double kMargin = 2;  // composites reach up to a pixel past the extent when rounded
    const Rect& e = group.extent;
    double x0 = e.origin.x * sx + tx, y0 = e.origin.y * sy + ty;
    double x1 = x0 + e.size.width * sx, y1 = y0 + e.size.height * sy;
    double width = std::ceil(x1) - std::floor(x0) + 2 * kMargin, height = std::ceil(y1) - std::floor(y0) + 2 * kMargin;
    // Small ones cost more in images than their pixels do.
    if (!(width <= LayerComposite::kMaxLargeSide && height <= LayerComposite::kMaxLargeSide) ||
        width * height < LayerComposite::kMaxSide * LayerComposite::kMaxSide)
        return false;
    double gx = std::floor(x0) - kMargin, gy = std::floor(y0) - kMargin;
    auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdULL;
    };
    auto pixel = [](double v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v + 0.5))); };
    std::uint64_t id = mix(mix(0x67726f7570ULL, std::bit_cast<std::uint64_t>(sx)), std::bit_cast<std::uint64_t>(sy));
    int composites = 0;
    for (std::uint32_t i = group.begin; i < group.end; ++i) {
        const FlatSublayers::Item& item = flat.items[i];
        double dx = tx + item.dx * sx - gx, dy = ty + item.dy * sy - gy;
        bool square = item.kind == FlatSublayers::Kind::fill && item.cornerRadius * std::sqrt(sx * sy) < 1;
        id = mix(mix(id, item.key), static_cast<std::uint64_t>(item.kind));
        if (square) {  // filled between the pixels its edges round to
            const Rect& r = item.rect;
            double left = r.origin.x * sx + dx, top = r.origin.y * sy + dy;
            id = mix(mix(mix(mix(id, pixel(left)), pixel(top)), pixel(left + r.size.width * sx)),
                     pixel(top + r.size.height * sy));
        } else {  // drawn from its composite at the pixel its origin rounds to
            ++composites;
            id = mix(mix(id, pixel(item.origin.x * sx + dx)), pixel(item.origin.y * sy + dy));
        }
    }
    placePainter(QTransform(), false);
    if (paintedOpacity_ != 1) {
        painter_.setOpacity(1);
        paintedOpacity_ = 1;
    }
    QSize size(static_cast<int>(width), static_cast<int>(height));
    bool painted = composite_.paintMany(*target_, id, QPoint(static_cast<int>(gx), static_cast<int>(gy)), size,
                                        &group.composite, [&](QPainter& image) {
                                            LayerRenderer parts(image, time_);
                                            for (std::uint32_t i = group.begin; i < group.end; ++i)
                                                parts.paintFlatItem(flat.items[i], sx, sy, tx - gx, ty - gy, 1);
                                            // Any part painted directly lies between pixels: not kept.
                                            return parts.stats_.composited == composites;
                                        });
    if (painted) stats_.composited += static_cast<int>(group.end - group.begin);
    return painted;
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
    if (item.kind == Kind::fill && item.cornerRadius * std::sqrt(sx * sy) < 1) {
        placePainter(QTransform());
        const Rect& r = item.rect;
        painter_.fillRect(QRectF(r.origin.x * sx + dx, r.origin.y * sy + dy, r.size.width * sx, r.size.height * sy),
                          item.color);
        return;
    }
    const Layer& layer = *item.layer;
    if (item.kind == Kind::composite || item.kind == Kind::fill) {  // a fill here has rounded corners that show
        placePainter(QTransform(), false);
        if (composite_.paint(*target_, shown, layer.modelState(), item.rect, item.origin, item.key, sx, sy, dx, dy,
                             &item.composite, true)) {
            ++stats_.composited;
            return;
        }
    }
    QTransform itemToDevice(sx, 0, 0, sy, dx, dy);
    Shown model{layer.modelState(), kNoExtras, true, true, true, false};
    if (item.kind == Kind::fill) {
        paintOwn(layer, model, itemToDevice);  // a layer with sublayers paints its background alone here
        return;
    }
    paintLeaf(layer, model, itemToDevice, layer.ownPaint().parts);
}

void LayerRenderer::paintOwn(const Layer& layer, const Shown& shown, const QTransform& toDevice) {
    const LayerState& s = shown.state;
    bool onlyContent = !layer.drawsItself() && s.ownPaintParts() == 0;
    QTransform map = placePainter(toDevice, false);
    if (!onlyContent) {
        target_->drawHeld();
    } else {
        // What the content draws directly waits only for held drawings where it goes.
        target_->beginContent(contentPixels(layer, shown, toDevice));
    }
    LayerPainting::paintShadow(painter_, s, toDevice, map);
    LayerPainting::paintBackground(painter_, s, toDevice, map);
    if (layer.drawsItself() && layer.drawsIntoFrame()) {
        drawIntoFrame(layer, s, toDevice);
    } else if (layer.drawsItself()) {
        const_cast<Layer&>(layer).displayIfNeeded();  // the backing image is a cache of draw()
        LayerPainting::paintImage(*target_, s, layer.backingImage(), toDevice, map);
    }
    LayerPainting::paintImage(*target_, s, s.contents, toDevice, map);
    if (layer.hasContent()) {
        painter_.setTransform(toDevice);  // subclasses draw in layer points
        painterInDeviceSpace_ = false;
        layer.paintContent(*target_, s, shown.extras);
    }
    target_->endContent();
}

// What a layer's content draws directly need not wait for held drawings
// elsewhere on the frame: small shapes among a frame of tiles then leave them held.
std::optional<QRect> LayerRenderer::contentPixels(const Layer& layer, const Shown& shown,
                                                  const QTransform& toDevice) const {
    std::optional<Rect> reach = shown.presented ? std::nullopt : layer.contentReach();
    if (!reach || toDevice.type() > QTransform::TxScale || !painterInDeviceSpace_) return std::nullopt;
    QRectF device = toDevice.mapRect(toQRect(*reach)).adjusted(-1, -1, 1, 1);  // antialiased edges
    if (!(std::abs(device.left()) < 1e8 && std::abs(device.top()) < 1e8 && device.width() < 1e8 &&
          device.height() < 1e8))
        return std::nullopt;
    return device.toAlignedRect();
}

std::optional<QRect> LayerRenderer::pixelClipWithin(const Rect& bounds, bool rounded, const QTransform& toDevice) const {
    // A square clip laid on whole pixels in device space cuts exactly there.
    QRectF area = toDevice.mapRect(toQRect(bounds));
    bool onPixels = area.left() == std::round(area.left()) && area.top() == std::round(area.top()) &&
                    area.right() == std::round(area.right()) && area.bottom() == std::round(area.bottom());
    if (pixelClip_ && onPixels && !rounded && toDevice.type() <= QTransform::TxScale && std::abs(area.left()) < 1e8 &&
        std::abs(area.top()) < 1e8 && area.width() < 1e8 && area.height() < 1e8)
        return *pixelClip_ & area.toRect();
    return std::nullopt;
}

void LayerRenderer::drawIntoFrame(const Layer& layer, const LayerState& s, const QTransform& toDevice) {
    bool savedSpace = painterInDeviceSpace_;
    painter_.save();
    painter_.setTransform(toDevice);
    painter_.setClipRect(toQRect(s.bounds), Qt::IntersectClip);
    ImageBlit::ClipNote note(painter_, pixelClipWithin(s.bounds, false, toDevice));
    painter_.setRenderHint(QPainter::Antialiasing);  // as a backing image draws
    const_cast<Layer&>(layer).draw(*target_);
    painter_.restore();
    painterInDeviceSpace_ = savedSpace;
}

QTransform LayerRenderer::placePainter(const QTransform& toDevice, bool flushCopies) {
    if (flushCopies) target_->drawHeld();  // what comes next draws over the held copies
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
