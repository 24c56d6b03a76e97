/*
 * Finds the QImage beneath a painter and the shift from the painter's coordinates to that image's
 * pixels. rasterImage hands out a pointer the caller does not own, or null. prefetch builds on it
 * and only hints at memory, so it may give up at any check without changing a pixel.
 */
#include "Layers/private/RasterTarget.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace tesselwick::RasterTarget {

namespace {
constexpr qint64 kMinimumPixels = 64 * 64;
}  // namespace

QImage* rasterImage(const QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    return static_cast<QImage*>(device);
}

std::optional<QPoint> wholePixelOffset(const QPainter& painter) {
    const QTransform& toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate) return std::nullopt;
    double dx = toDevice.dx(), dy = toDevice.dy();
    // A NaN differs from its own floor, so it leaves here too; the limit keeps the casts below
    // within an int.
    if (dx != std::floor(dx) || dy != std::floor(dy) || std::abs(dx) > 1e6 || std::abs(dy) > 1e6) return std::nullopt;
    return QPoint(static_cast<int>(dx), static_cast<int>(dy));
}

void prefetch(const QPainter& painter, const QRect& area) {
    // Small blits cost less than finding their target.
    if (static_cast<qint64>(area.width()) * area.height() < kMinimumPixels) return;
    const QImage* image = rasterImage(painter);
    if (!image || image->depth() != 32) return;
    const QTransform& toDevice = painter.deviceTransform();
    // Written as a negated "less than" so that a NaN shift returns as well.
    if (toDevice.type() > QTransform::TxTranslate || !(std::abs(toDevice.dx()) < 1e6 && std::abs(toDevice.dy()) < 1e6))
        return;
    QRect rect = area.translated(static_cast<int>(std::lround(toDevice.dx())), static_cast<int>(std::lround(toDevice.dy()))) &
                 image->rect();
    if (rect.isEmpty()) return;
    const uchar* bits = image->constBits();  // read only: no copy of a shared image
    const qsizetype line = image->bytesPerLine(), bytes = static_cast<qsizetype>(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* row = bits + y * line + rect.left() * 4;
        // One request per 64 bytes, or 16 pixels. A row need not start on a cache line: 400 bytes
        // starting 60 into one end in a line that the last step, at 384, misses, hence the request
        // for the final byte.
        for (qsizetype x = 0; x < bytes; x += 64) __builtin_prefetch(row + x);
        __builtin_prefetch(row + bytes - 1);
    }
}

}  // namespace tesselwick::RasterTarget
