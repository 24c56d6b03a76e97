/*
 * Draws a layer's shadow, background, contents and border as one cached image. paint() looks the
 * image up by paint key and scale, has flatten() make it on a miss, and draws it at a whole device
 * pixel. It expects a painter in device coordinates; on false nothing was drawn and the caller has
 * to paint the layer another way.
 */
#include "Canvas/Layers/LayerComposite.h"

#include <QPainter>
#include <cmath>

#include "Canvas/Layers/LayerPainting.h"
#include "Canvas/Layers/RenderCache.h"
#include "Foundation/FNV1a.h"
#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

QImage flatten(const LayerState& s, QSize size, const QTransform& toImage) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LayerPainting::paintShadow(painter, s, toImage, toImage);
    LayerPainting::paintBackground(painter, s, toImage, toImage);
    LayerPainting::paintImage(painter, s, s.contents, toImage, toImage);
    LayerPainting::paintBorder(painter, s, toImage);
    return image;
}

}  // namespace

bool LayerComposite::paint(QPainter& painter, const LayerState& s, std::uint64_t ownPaintKey,
                           const QTransform& toDevice) {
    if (toDevice.type() > QTransform::TxScale) return false;
    double sx = toDevice.m11(), sy = toDevice.m22();
    if (!(sx > 0 && sy > 0)) return false;
    Rect extent = s.ownPaintExtent();
    if (!(extent.width() * sx <= kMaxSide && extent.height() * sy <= kMaxSide)) return false;  // NaN too
    // The bounds' origin sits on a whole pixel of the image, and the image on a
    // whole device pixel: at most half a pixel off, as scaled contents are.
    const Point& origin = s.bounds.origin;
    // Rounding up leaves whole pixels before the origin: 3.2 points at scale 2 is 6.4, so left is
    // 7. If the origin maps to x = 100.4, the image is drawn at 100 - 7 = 93 and the origin falls
    // on pixel 100.
    double left = std::ceil((origin.x - extent.minX()) * sx), top = std::ceil((origin.y - extent.minY()) * sy);
    QSize size(clampToInt(std::ceil(left + (extent.maxX() - origin.x) * sx)),
               clampToInt(std::ceil(top + (extent.maxY() - origin.y) * sy)));
    if (size.isEmpty()) return true;
    FNV1a h;
    double scale[] = {sx, sy};
    h.add({reinterpret_cast<const char*>(&ownPaintKey), sizeof ownPaintKey});
    // The position stays out of the key, so a layer that only moves reuses its image.
    h.add({reinterpret_cast<const char*>(scale), sizeof scale});
    QImage image = RenderCache::shared().cached(h.value());
    if (image.isNull()) {
        if (made_ >= kFrameBudget) return false;
        ++made_;
        image = flatten(s, size, QTransform(sx, 0, 0, sy, left - origin.x * sx, top - origin.y * sy));
        RenderCache::shared().insert(h.value(), image);
    }
    QPointF at = toDevice.map(QPointF(origin.x, origin.y));
    painter.drawImage(QPointF(std::round(at.x()) - left, std::round(at.y()) - top), image);
    return true;
}

}  // namespace tesselwick
