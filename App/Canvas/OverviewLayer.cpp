#include "Canvas/OverviewLayer.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Layers/LayerLimits.h"
#include "Layers/LayerPainting.h"
#include "Layers/PaintTarget.h"
#include "Layers/RenderCache.h"

namespace tesselwick {

namespace {

// The pixels of `area` of `image`, without a copy; they keep the image alive
// for as long as the target may read them.
QImage pixelsOf(const QImage& image, const QRect& area) {
    auto* kept = new QImage(image);
    const uchar* first = kept->constBits() + area.y() * kept->bytesPerLine() + area.x() * 4;
    return QImage(
        first, area.width(), area.height(), kept->bytesPerLine(), kept->format(),
        [](void* info) { delete static_cast<QImage*>(info); }, kept);
}

// `area` of `to` from `from`, whose top-left pixel lands on `at` of `to`.
void copyRows(QImage& to, const QImage& from, const QRect& area, QPoint at = {}) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(to.scanLine(y) + area.left() * 4, from.constScanLine(y - at.y()) + (area.left() - at.x()) * 4,
                    static_cast<std::size_t>(area.width()) * 4);
}

void clearRows(QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memset(image.scanLine(y) + area.left() * 4, 0, static_cast<std::size_t>(area.width()) * 4);
}

}  // namespace

void OverviewLayer::setBitmap(const QImage& bitmap) {
    bitmap_ = bitmap;
    applyContents();
    noteChanged();
}

void OverviewLayer::setHoles(std::vector<Rect> holes) {
    if (holes == holes_) return;
    holes_ = std::move(holes);
    applyContents();
    noteChanged();
}

void OverviewLayer::setPatches(std::vector<Patch> patches) {
    if (patches == patches_) return;
    patches_ = std::move(patches);
    applyContents();
    noteChanged();
}

void OverviewLayer::applyContents() {
    bool plain = holes_.empty() && patches_.empty();
    if (plain) composed_ = {};  // a bitmap's worth of memory, kept only while a gesture draws over it
    setContents(plain ? bitmap_ : QImage());
}

// Drawn as the engine draws contents, but only between the holes: on a plain
// scale the same pixels are copied from the same scaled copy.
void OverviewLayer::paintContent(PaintTarget& target, const LayerState& s, const LayerExtras&) const {
    if (bitmap_.isNull()) return;
    const QTransform toDevice = target.state().transform();
    QRectF area = LayerPainting::contentsRect(s, QSizeF(bitmap_.size()));
    QRectF device = toDevice.mapRect(area);
    QSize pixels = pixelSize(device.width(), device.height(), 1);
    bool axisAligned = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    bool ownSize = std::fabs(device.width() - bitmap_.width()) < 1 && std::fabs(device.height() - bitmap_.height()) < 1;
    bool copied = axisAligned && !pixels.isEmpty() && std::abs(device.x()) < 1e8 && std::abs(device.y()) < 1e8 &&
                  (ownSize || (pixels.width() <= LayerPainting::kMaxScaledCopySide &&
                               pixels.height() <= LayerPainting::kMaxScaledCopySide));
    // Board points to device pixels; a resampled bitmap bleeds a pixel further.
    QTransform boardToDevice = QTransform::fromTranslate(s.bounds.origin.x - s.frame().origin.x,
                                                         s.bounds.origin.y - s.frame().origin.y) *
                               toDevice;
    int bleed = copied && ownSize ? 0 : 1;
    QRegion cut;
    for (const Rect& hole : holes_) {
        QRectF area = boardToDevice.mapRect(QRectF(hole.origin.x, hole.origin.y, hole.size.width, hole.size.height));
        if (std::abs(area.x()) < 1e8 && std::abs(area.y()) < 1e8 && area.width() < 1e8 && area.height() < 1e8)
            cut += area.toAlignedRect().adjusted(-bleed, -bleed, bleed, bleed);
    }
    QPoint at(static_cast<int>(std::round(device.x())), static_cast<int>(std::round(device.y())));
    // A patch drawn for this bitmap lands on its own pixels when the bitmap is copied as it is.
    auto inPlace = [&](const Patch& patch) {
        QPointF corner = boardToDevice.map(QPointF(patch.area.origin.x, patch.area.origin.y));
        QPointF expected = device.topLeft() + QPointF(patch.pixels.topLeft());
        return copied && ownSize && std::abs(corner.x() - expected.x()) < 0.01 &&
               std::abs(corner.y() - expected.y()) < 0.01;
    };
    for (const Patch& patch : patches_) {
        if (inPlace(patch)) continue;  // composed in over its own pixels, which it clears
        QRectF area = boardToDevice.mapRect(
            QRectF(patch.area.origin.x, patch.area.origin.y, patch.area.size.width, patch.area.size.height));
        if (std::abs(area.x()) < 1e8 && std::abs(area.y()) < 1e8 && area.width() < 1e8 && area.height() < 1e8)
            cut += area.toRect();
    }
    if (copied && ownSize) {
        // Patches on the bitmap's own pixels are drawn into it once; others over it, as when resampled.
        target.blend(at, composed(cut.translated(-at), inPlace));
        paintPatches(target, boardToDevice, at, inPlace, true);
        return;
    }
    if (copied) {
        QImage scaled = RenderCache::shared().scaled(bitmap_, pixels);
        QRegion kept = QRegion(QRect(at, scaled.size())).subtracted(cut);
        for (const QRect& part : kept) target.blend(part.topLeft(), pixelsOf(scaled, part.translated(-at)));
        paintPatches(target, boardToDevice, at, inPlace);
        return;
    }
    // Anything else is resampled under a clip that leaves the holes out.
    QPainter& painter = target.painter();
    painter.save();
    painter.setTransform(QTransform());
    painter.setClipRegion(QRegion(device.toAlignedRect()).subtracted(cut), Qt::IntersectClip);
    painter.setTransform(toDevice);
    LayerPainting::drawImage(target, bitmap_, area, s.minificationFilter, toDevice, QTransform(), true);
    painter.restore();
    paintPatches(target, boardToDevice, at, [](const Patch&) { return false; });
}

void OverviewLayer::paintPatches(PaintTarget& target, const QTransform& boardToDevice, QPoint at,
                                 const std::function<bool(const Patch&)>& inPlace, bool composedIn) const {
    for (const Patch& patch : patches_) {
        if (patch.image.isNull()) continue;
        if (inPlace(patch)) {
            if (!composedIn) target.blend(at + patch.pixels.topLeft(), patch.image);
            continue;
        }
        QPainter& painter = target.painter();
        painter.save();
        painter.setTransform(boardToDevice);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(patch.area.origin.x, patch.area.origin.y, patch.area.size.width,
                                 patch.area.size.height),
                          patch.image);
        painter.restore();
    }
}

const QImage& OverviewLayer::composed(const QRegion& cut, const std::function<bool(const Patch&)>& inPlace) const {
    Composed& c = composed_;
    const QRect whole = bitmap_.rect();
    QRegion changed = cut.xored(c.cut);
    if (c.image.isNull() || c.bitmapKey != bitmap_.cacheKey()) {
        c = {bitmap_.copy(), bitmap_.cacheKey(), {}, {}};
        changed = cut;
    }
    // The patches that came or went. Standing ones keep their order and new
    // ones come last, so one walk finds them; any out of order count as changed.
    std::size_t kept = 0, count = 0;
    bool same = true;
    for (const Patch& patch : patches_) {
        if (!inPlace(patch)) continue;
        ++count;
        std::size_t at = kept;
        while (at < c.patches.size() && !(c.patches[at] == patch)) ++at;
        if (at == c.patches.size()) {
            changed += patch.pixels;  // new
            same = false;
            continue;
        }
        for (; kept < at; ++kept) changed += c.patches[kept].pixels;  // gone
        same = same && at == count - 1;
        ++kept;
    }
    for (; kept < c.patches.size(); ++kept) changed += c.patches[kept].pixels;
    same = same && count == c.patches.size();
    if (!same) {
        c.patches.clear();
        for (const Patch& patch : patches_)
            if (inPlace(patch)) c.patches.push_back(patch);
    }
    c.cut = cut;
    changed &= whole;
    if (changed.isEmpty()) return c.image;
    // Only the changed areas are drawn again: from the bare bitmap, cleared
    // where cut, then the patches there. Patches never overlap, and one laid
    // over its cleared pixels is its own pixels: copied, clearing any it lacks.
    for (const QRect& area : changed) copyRows(c.image, bitmap_, area);
    for (const QRect& area : changed & cut) clearRows(c.image, area);
    const QRect reach = changed.boundingRect();
    for (const Patch& patch : c.patches) {
        if (!patch.pixels.intersects(reach)) continue;
        QImage pixels = patch.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);  // as drawArea makes them
        const QRect drawn = patch.pixels & QRect(patch.pixels.topLeft(), pixels.size());
        for (const QRect& area : changed) {
            QRect part = area & patch.pixels;
            if (part.isEmpty()) continue;
            if (!drawn.contains(part))
                for (const QRect& bare : QRegion(part).subtracted(drawn)) clearRows(c.image, bare);
            if (QRect copied = part & drawn; !copied.isEmpty()) copyRows(c.image, pixels, copied, patch.pixels.topLeft());
        }
    }
    return c.image;
}

}  // namespace tesselwick
