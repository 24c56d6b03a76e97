/*
 * Warms the CPU cache for the part of a raster image that is about to be blitted to. The painter's
 * target is first narrowed down to a 32-bit QImage under a plain shift, then the area is moved to
 * image pixels, clipped and walked row by row.
 */
#include "Canvas/Layers/PaintTarget.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace tesselwick::PaintTarget {

namespace {
constexpr qint64 kMinimumPixels = 64 * 64;
}  // namespace

void prefetch(const QPainter& painter, const QRect& area) {
    // Small blits cost less than finding their target.
    if (static_cast<qint64>(area.width()) * area.height() < kMinimumPixels) return;
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return;
    const QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->depth() != 32) return;
    const QTransform& toDevice = painter.deviceTransform();
    // Written as a negated comparison so that NaN is turned away too; the bound keeps the rounded
    // shift within int.
    if (toDevice.type() > QTransform::TxTranslate || !(std::abs(toDevice.dx()) < 1e6 && std::abs(toDevice.dy()) < 1e6))
        return;
    QRect rect = area.translated(static_cast<int>(std::lround(toDevice.dx())), static_cast<int>(std::lround(toDevice.dy()))) &
                 image->rect();
    if (rect.isEmpty()) return;
    const uchar* bits = image->constBits();  // read only: no copy of a shared image
    const qsizetype line = image->bytesPerLine(), bytes = static_cast<qsizetype>(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* row = bits + y * line + rect.left() * 4;
        for (qsizetype x = 0; x < bytes; x += 64) __builtin_prefetch(row + x);
        // A row may start inside a cache line, so the stride can miss its last one: 128 bytes from
        // offset 60 touch 60 and 124, yet end at 187.
        __builtin_prefetch(row + bytes - 1);
    }
}

}  // namespace tesselwick::PaintTarget
