/*
 * Paints one layer's own parts from its state: shadow, background, image contents and border, each
 * through its own function. Geometry goes through `map` into the painter's coordinates, while
 * `toDevice` measures real pixels to choose between sharp and blurred, square and rounded, copied
 * and resampled. With an identity `map` the painter itself carries `toDevice`; otherwise `map`
 * does that work, and has to be a plain scale and offset for mapped rectangles to be exact.
 * Blurred shadows and scaled images come from the shared RenderCache. Render hints set outside a
 * save and restore pair stay on the painter.
 */
#include "Layers/LayerPainting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Foundation/FNV1a.h"
#include "Foundation/Numeric.h"
#include "Layers/LayerLimits.h"
#include "Layers/PaintTarget.h"
#include "Layers/RenderCache.h"
#include "Layers/private/FrameTarget.h"

namespace tesselwick::LayerPainting {

namespace {

QRectF boundsOf(const LayerState& s) { return s.boundsRect(); }

// Walks clockwise from the top left, each arc sweeping -90 degrees from where the edge before it
// ends. The radius is held to half the shorter side so that neighbouring arcs can't overlap: 30 on
// a 100 by 40 rectangle becomes 20. A corner missing from the mask gets radius 0 and stays square.
QPainterPath roundedRect(const QRectF& r, double radius, unsigned corners) {
    double k = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    auto corner = [&](unsigned mask) { return (corners & mask) ? k : 0.0; };
    double tl = corner(minXMinYCorner), tr = corner(maxXMinYCorner);
    double bl = corner(minXMaxYCorner), br = corner(maxXMaxYCorner);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

// Alpha-only box blur, three passes, approximating a Gaussian of sigma ≈ radius.
void blurAlpha(QImage& image, int radius) {
    if (radius < 1) return;
    int w = image.width(), h = image.height();
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                int x = horizontal ? i : o, y = horizontal ? o : i;
                return image.scanLine(y)[x];
            };
            // Work from a copy of the line, since the results overwrite the pixels that later
            // windows still have to read.
            for (int i = 0; i < inner; ++i) line[static_cast<size_t>(i)] = at(i);
            int sum = 0, span = 2 * radius + 1;
            // Pixels beyond the edge count as zero, so the blur fades out towards the image's
            // border.
            for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < inner) ? line[static_cast<size_t>(i)] : 0;
            for (int i = 0; i < inner; ++i) {
                at(i) = static_cast<uchar>(sum / span);
                int add = i + radius + 1, drop = i - radius;
                // Slide the window by one pixel instead of summing it again, which keeps the cost
                // independent of the radius. With radius 1 the span is 3, and a line of 0 0 90 0 0
                // becomes 0 30 30 30 0.
                sum += (add < inner ? line[static_cast<size_t>(add)] : 0) - (drop >= 0 ? line[static_cast<size_t>(drop)] : 0);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

}  // namespace

bool isRounded(const LayerState& s) { return s.cornerRadius > 0 && (s.maskedCorners & allCorners) != 0; }

// A corner under a pixel across differs from a square one by less than a pixel's
// coverage; squares fill without antialiasing, many times faster.
bool showsRounded(const LayerState& s, const QTransform& toDevice) {
    return isRounded(s) && s.cornerRadius * deviceScale(toDevice) >= 1;
}

QPainterPath outline(const LayerState& s) {
    QRectF r = boundsOf(s);
    if (!isRounded(s)) {
        QPainterPath path;
        path.addRect(r);
        return path;
    }
    return roundedRect(r, s.cornerRadius, s.maskedCorners);
}

// Square root of the area scale, so rotation, mirroring and offset don't change it. Uneven scales
// give their geometric mean: 2 across and 8 down count as 4.
double deviceScale(const QTransform& t) { return std::sqrt(std::fabs(t.m11() * t.m22() - t.m12() * t.m21())); }

// Draws a sharp shadow straight away and a blurred one from a cached image that already holds
// colour and opacity. The offset is applied only when drawing, so shadows differing in nothing
// else share an image.
void paintShadow(QPainter& painter, const LayerState& s, const QTransform& toDevice, const QTransform& map) {
    double alpha = s.shadowOpacity * s.shadowColor.alpha;
    if (!(alpha > 0)) return;
    // An explicit path casts a shadow whatever the layer holds, as long as it is finite. Without
    // one, a layer with neither background nor contents has nothing to cast it.
    if (s.shadowPath ? !s.shadowPath->isFinite() : s.backgroundColor.isClear() && s.contents.isNull()) return;
    auto shape = [&] { return s.shadowPath ? s.shadowPath->toQPainterPath() : outline(s); };
    QColor color = s.shadowColor.withAlpha(std::min(alpha, 1.0)).toQColor();
    double scale = deviceScale(toDevice);
    double blurPixels = std::fabs(s.shadowRadius) * scale / 2;
    double dx = s.shadowOffset.width, dy = s.shadowOffset.height;
    // Below half a pixel the box radius would round to zero, so the blur is skipped. A radius that
    // isn't finite is drawn sharp as well.
    if (blurPixels < 0.5 || !std::isfinite(blurPixels)) {
        std::optional<Rect> rect = s.shadowPath ? s.shadowPath->asRect() : std::nullopt;
        // The bounds stand in for the outline when its rounding wouldn't show, which keeps the
        // cheap rectangle fill.
        if (!s.shadowPath && !showsRounded(s, toDevice)) rect = s.bounds;
        if (rect) {
            painter.fillRect(map.mapRect(QRectF(rect->minX() + dx, rect->minY() + dy, rect->width(), rect->height())),
                             color);
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(map.map(shape().translated(dx, dy)), color);
        return;
    }
    // Blurred once per shape, device scale and radius, then reused.
    QPainterPath outlineShape = shape();
    QRectF area = outlineShape.boundingRect();
    // Three box passes of half the shadow radius each spread the shape by one and a half radii.
    // Radius 8 at scale 2 blurs by 8 pixels a pass, 24 in all, which is 12 points; the extra point
    // leaves room for rounding.
    double margin = std::fabs(s.shadowRadius) * 1.5 + 1;
    area.adjust(-margin, -margin, margin, margin);
    // Steps of 1/64 let nearly equal scales share one image: 1.503 becomes 96/64, or 1.5. The
    // lower limit keeps a tiny scale from becoming zero.
    double quantized = std::max(1.0 / 64, std::round(scale * 64) / 64);
    QSize size = pixelSize(area.width(), area.height(), quantized);
    if (size.isEmpty()) return;
    FNV1a h;
    std::uint64_t pathKey = s.shadowPath ? s.shadowPath->hash() : 0;
    // Whatever changes the pixels has to be in this key, or a stale shadow would be reused. The
    // bounds' origin is left out because the shape is moved to the image's corner before it is
    // drawn.
    double parts[] = {quantized, s.shadowRadius, area.width(), area.height(), s.cornerRadius,
                      static_cast<double>(s.maskedCorners), s.bounds.width(), s.bounds.height(),
                      static_cast<double>(pathKey), s.shadowColor.red, s.shadowColor.green, s.shadowColor.blue, alpha};
    h.add({reinterpret_cast<const char*>(parts), sizeof parts});
    QImage blurred = RenderCache::shared().lookup(h.value(), [&] {
        QImage mask(size, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            // The size was rounded up and may have been clamped, so each axis is fitted to the
            // real image rather than scaled by `quantized`.
            p.scale(size.width() / area.width(), size.height() / area.height());
            p.translate(-area.topLeft());
            p.fillPath(outlineShape, Qt::black);
        }
        blurAlpha(mask, clampToInt(std::round(std::fabs(s.shadowRadius) * quantized / 2)));
        QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(color);
        QPainter p(&tinted);
        // DestinationIn keeps the flat colour only in proportion to the mask's alpha, turning the
        // blurred shape into a tinted shadow.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
        return tinted;
    });
    QRectF target = map.mapRect(area.translated(dx, dy));
    if (std::fabs(target.width() - blurred.width()) < 0.01 && std::fabs(target.height() - blurred.height()) < 0.01 &&
        painter.transform().isIdentity()) {
        // Blurred at this very scale: drawn pixel for pixel, which spares resampling it.
        painter.drawImage(QPointF(std::round(target.x()), std::round(target.y())), blurred);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, blurred);
}

void paintBackground(QPainter& painter, const LayerState& s, const QTransform& toDevice, const QTransform& map) {
    if (s.backgroundColor.isClear()) return;
    QColor color = s.backgroundColor.toQColor();
    if (!showsRounded(s, toDevice)) {
        painter.fillRect(map.mapRect(boundsOf(s)), color);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(map.map(outline(s)), color);
}

// Any gravity but resize keeps the image's proportions and centres it. A 200 by 100 image in 100
// by 100 bounds has ratios 0.5 and 1: resizeAspect takes the smaller and gives 100 by 50, while
// the larger gives 200 by 100, reaching 50 past the left and right edges.
QRectF contentsRect(const LayerState& s, QSizeF imageSize) {
    QRectF r = boundsOf(s);
    if (s.contentsGravity == ContentsGravity::resize || imageSize.isEmpty()) return r;
    double sx = r.width() / imageSize.width(), sy = r.height() / imageSize.height();
    double k = s.contentsGravity == ContentsGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    QSizeF size = imageSize * k;
    return {r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(), size.height()};
}

void paintImage(PaintTarget& paintTarget, const LayerState& s, const QImage& image, const QTransform& toDevice,
                const QTransform& map) {
    if (image.isNull()) return;
    QRectF target = contentsRect(s, QSizeF(image.size()));
    // With square corners, resize and resizeAspect already stay within the bounds, so the cost of
    // a clip is spared.
    bool clip = s.masksToBounds && (isRounded(s) || s.contentsGravity == ContentsGravity::resizeAspectFill);
    if (!clip) {
        drawImage(paintTarget, image, target, s.minificationFilter, toDevice, map);
        return;
    }
    QPainter& painter = paintTarget.painter();
    painter.save();
    clipToBounds(painter, s, map);
    // Passing `clip` on rules out the direct blend, so the image is drawn by the painter that
    // holds the clip.
    drawImage(paintTarget, image, target, s.minificationFilter, toDevice, map, clip);
    painter.restore();
}

void paintImage(QPainter& painter, const LayerState& s, const QImage& image, const QTransform& toDevice,
                const QTransform& map) {
    FrameTarget target(painter);
    paintImage(target, s, image, toDevice, map);
}

void drawImage(PaintTarget& paintTarget, const QImage& image, const QRectF& target, ContentsFilter filter,
               const QTransform& toDevice, const QTransform& map, bool clipped) {
    if (image.isNull()) return;
    QRectF device = toDevice.mapRect(target);
    // Rotation, shear, perspective and mirroring all need resampling through the painter, so they
    // fail this test.
    bool axisAligned = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    QSize pixels = pixelSize(device.width(), device.height(), 1);
    // Within a pixel of its own size (a backing image, a bitmap made for this
    // scale) an image of any size is drawn as it is: resampling it would only blur it.
    bool ownSize = std::fabs(device.width() - image.width()) < 1 && std::fabs(device.height() - image.height()) < 1;
    if (axisAligned && !clipped && !pixels.isEmpty() &&
        (ownSize || (pixels.width() <= kMaxScaledCopySide && pixels.height() <= kMaxScaledCopySide))) {
        // On a plain scale: one copy scaled once, drawn pixel for pixel every frame.
        QImage scaled = ownSize ? image : RenderCache::shared().scaled(image, pixels);
        QPointF at(std::round(device.x()), std::round(device.y()));
        // The limit keeps the rounded position well within an int before toPoint converts it.
        if (map.isIdentity() && std::abs(at.x()) < 1e8 && std::abs(at.y()) < 1e8) {
            paintTarget.blend(at.toPoint(), scaled);
            return;
        }
        QPainter& painter = paintTarget.painter();
        if (map.isIdentity()) {
            // Left on, smoothing sends even a pixel-for-pixel copy down Qt's slow, threaded span path.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // `at` is already in device pixels, so the transform is dropped for the copy, then put
            // back for whatever is painted next.
            painter.setTransform(QTransform());
            painter.drawImage(at, scaled);
            painter.setTransform(toDevice);
        } else {
            painter.drawImage(at, scaled);
        }
    } else {
        QPainter& painter = paintTarget.painter();
        QImage source = image;
        if (filter == ContentsFilter::trilinear && !pixels.isEmpty())
            source = RenderCache::shared().mipLevel(image, pixels);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The whole source is stretched into the target, so a mip level of another size still
        // lands in the same place.
        painter.drawImage(map.mapRect(target), source);
    }
}

void paintBorder(QPainter& painter, const LayerState& s, const QTransform& map) {
    // Half the shorter side is the most a border can take before opposite edges overlap: a width
    // of 8 on a layer 10 across becomes 5.
    double w = std::min(s.borderWidth, std::min(s.bounds.width(), s.bounds.height()) / 2);
    if (!(w > 0) || s.borderColor.isClear()) return;
    QColor color = s.borderColor.toQColor();
    QRectF r = boundsOf(s);
    if (!isRounded(s)) {
        painter.fillRect(map.mapRect(QRectF(r.left(), r.top(), r.width(), w)), color);
        painter.fillRect(map.mapRect(QRectF(r.left(), r.bottom() - w, r.width(), w)), color);
        // The side strips leave out the corners the top and bottom strips cover, or a translucent
        // colour would be painted twice there. On a layer 60 high with a border of 4 they are 52
        // high.
        painter.fillRect(map.mapRect(QRectF(r.left(), r.top() + w, w, r.height() - 2 * w)), color);
        painter.fillRect(map.mapRect(QRectF(r.right() - w, r.top() + w, w, r.height() - 2 * w)), color);
        return;
    }
    QPainterPath ring = outline(s);
    // The inner radius shrinks by the border's width to keep the ring even around a corner: 12
    // with a border of 4 leaves 8. Both outlines run the same way round, so it is the odd-even
    // rule that makes the inner one a hole.
    ring.addPath(roundedRect(r.adjusted(w, w, -w, -w), std::max(0.0, s.cornerRadius - w), s.maskedCorners));
    ring.setFillRule(Qt::OddEvenFill);
    painter.setRenderHint(QPainter::Antialiasing);
    if (map.isAffine() && painter.worldTransform().isAffine()) {
        painter.fillPath(map.map(ring), color);
        return;
    }
    // A path filled through a perspective loses its hole: project the outlines'
    // points and fill them in device space.
    const QTransform toDevice = map * painter.worldTransform();
    QPainterPath projected;
    projected.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF& polygon : ring.toSubpathPolygons()) projected.addPolygon(toDevice.map(polygon));
    painter.save();
    // The projected points are in device space already; leaving the transform on would apply it
    // twice.
    painter.setWorldTransform(QTransform());
    painter.fillPath(projected, color);
    painter.restore();
}

// Only narrows the clip already set and never restores it, so the caller has to save the painter
// before and restore it after, as paintImage does.
void clipToBounds(QPainter& painter, const LayerState& s, const QTransform& map) {
    if (isRounded(s)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(map.map(outline(s)), Qt::IntersectClip);
    } else if (map.isIdentity()) {
        painter.setClipRect(boundsOf(s), Qt::IntersectClip);
    } else {
        painter.setClipRect(map.mapRect(boundsOf(s)), Qt::IntersectClip);
    }
}

}  // namespace tesselwick::LayerPainting
