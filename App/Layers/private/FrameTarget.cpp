#include "Layers/private/FrameTarget.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include "Layers/private/PaintingMode.h"
#include "Layers/private/PixelRows.h"
#include "Layers/private/RasterTarget.h"

namespace tesselwick {

namespace {

// The painter in device pixels and drawing images pixel for pixel while it
// lasts: left on, smoothing sends even a plain copy down Qt's slow span path.
class DevicePixels {
public:
    explicit DevicePixels(QPainter& painter) : painter_(painter) {
        if (!painter.worldTransform().isIdentity()) {
            world_ = painter.worldTransform();
            painter.setWorldTransform(QTransform());
        }
        smooth_ = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        if (smooth_) painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    ~DevicePixels() {
        if (smooth_) painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        if (world_) painter_.setWorldTransform(*world_);
    }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QPainter& painter_;
    std::optional<QTransform> world_;
    bool smooth_ = false;
};

}  // namespace

FrameTarget::FrameTarget(QPainter& painter, std::optional<QRect> clip)
    : painter_(painter), plain_(PaintingMode::plain()) {
    note_.emplace(painter, clip);
}

FrameTarget::~FrameTarget() = default;

QPainter& FrameTarget::painter() {
    if (plain_) return painter_;
    if (within_)
        ImageBlit::flushUnderPixels(painter_, *within_);
    else
        ImageBlit::flush(painter_);
    return painter_;
}

void FrameTarget::blend(QPoint at, const QImage& image) {
    DevicePixels device(painter_);
    if (plain_)
        painter_.drawImage(at, image);
    else
        ImageBlit::blend(painter_, at, image);
}

void FrameTarget::fill(const QRect& area, const QColor& color) {
    DevicePixels device(painter_);
    if (plain_)
        painter_.fillRect(area, color);
    else
        ImageBlit::fill(painter_, area, color);
}

void FrameTarget::beginHolding() {
    if (!plain_) batch_.emplace(painter_);
}

void FrameTarget::endHolding() { batch_.reset(); }

bool FrameTarget::holds() const { return !plain_ && ImageBlit::holds(painter_); }

void FrameTarget::beginContent(std::optional<QRect> area) {
    within_.reset();
    if (!area) return;
    if (std::optional<QPoint> offset = RasterTarget::wholePixelOffset(painter_))
        within_ = area->translated(*offset);
}

void FrameTarget::copy(QPoint at, const QImage& image) {
    if (plain_)
        painter_.drawImage(at, image);
    else
        ImageBlit::draw(painter_, at, image);
}

// The raster image the painter writes into, when it writes plainly: source
// over, no clip of its own, and its coordinates a whole-pixel offset of the
// image's; a widget's region to repaint must be one rectangle. Found once, checked at each blit.
bool FrameTarget::blitPixels(QPoint at, const QImage& image, const std::uint32_t* pixels, qsizetype stride,
                             QSize size, const QRect* pixelClip) {
    if (plain_) return false;
    if (!raster_.known) {
        raster_.known = true;
        QImage* target = RasterTarget::rasterImage(painter_);
        std::optional<QPoint> offset = RasterTarget::wholePixelOffset(painter_);
        if (!target || target->format() != QImage::Format_ARGB32_Premultiplied ||
            !painter_.worldTransform().isIdentity() || !offset)
            return false;
        QRegion system = painter_.paintEngine()->systemClip();
        if (system.rectCount() > 1) return false;
        raster_.offset = *offset;
        raster_.clip = system.isEmpty() ? target->rect() : system.boundingRect() & target->rect();
        raster_.image = target;
    }
    if (!raster_.image || (painter_.hasClipping() && !pixelClip) ||
        painter_.compositionMode() != QPainter::CompositionMode_SourceOver || !painter_.worldTransform().isIdentity())
        return false;
    QPoint place = at + raster_.offset;
    QRect area = QRect(place, size) & raster_.clip;
    if (pixelClip && painter_.hasClipping()) area &= pixelClip->translated(raster_.offset);
    if (area.isEmpty()) return true;
    if (ImageBlit::holdBlend(*raster_.image, place, image, area)) return true;
    // Written where the painter writes: the target's own pixels, not a detached copy.
    auto* bits = const_cast<uchar*>(static_cast<const QImage*>(raster_.image)->constBits());
    qsizetype line = raster_.image->bytesPerLine();
    // Every row asked for at once: a tile's image and the pixels under it are
    // seldom in cache, and fetched row by row each would wait in turn.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const char*>(pixels + (y - place.y()) * stride + (area.left() - place.x()));
        const auto* to = reinterpret_cast<const char*>(bits + y * line) + area.left() * 4;
        for (int x = 0; x < area.width() * 4; x += 64) {
            __builtin_prefetch(from + x);
            __builtin_prefetch(to + x);
        }
        __builtin_prefetch(from + area.width() * 4 - 1);
        __builtin_prefetch(to + area.width() * 4 - 1);
    }
    for (int y = area.top(); y <= area.bottom(); ++y)
        PixelRows::sourceOver(reinterpret_cast<std::uint32_t*>(bits + y * line) + area.left(),
                              pixels + (y - place.y()) * stride + (area.left() - place.x()), area.width());
    return true;
}

}  // namespace tesselwick
