/*
 * Draws a snapshot of board items into one bitmap on a worker queue and hands it back through the
 * main loop. render() puts its request in a single slot, where it replaces one not yet begun;
 * drawWaiting() empties the slot, draws, and posts the result, which reaches the completion if no
 * later render() has come in. Drawing uses no renderer state: bitmapSize() settles size and scale,
 * and drawArea() paints the whole bitmap or a rectangle of it.
 */
#include "Canvas/OverviewRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"
#include "System/PixelImageQt.h"

namespace tesselwick {

namespace {

// Corners smaller than a pixel are not worth a clip path or antialiasing.
constexpr double kRoundedPixels = 1;

QRectF qRect(const Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// A media card: the image scaled to fill the rounded frame, centred; drawn from
// the matching part of the image rather than clipped.
void paintMedia(QPainter& painter, const OverviewRenderer::Element& element, const QImage& image, double k) {
    QRectF frame = qRect(element.frame);
    double radius = std::min(frame.width() * 0.05, 10.0);
    // The radius is in board points and k turns it into pixels: a frame 300 wide gets min(15, 10)
    // = 10, which at k = 0.05 is half a pixel, so the clip is skipped.
    bool rounded = radius * k >= kRoundedPixels;
    if (rounded) {
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, radius, radius);
        painter.setClipPath(clip);
    }
    if (!image.isNull()) {
        // The larger ratio fills the frame and the excess is cropped evenly. A 400 by 200 image in
        // a 100 by 100 frame gives a scale of 0.5, so the source is 200 by 200, starting at x =
        // 100.
        double scale = std::max(frame.width() / image.width(), frame.height() / image.height());
        double w = frame.width() / scale;
        double h = frame.height() / scale;
        painter.drawImage(frame, image, QRectF((image.width() - w) / 2, (image.height() - h) / 2, w, h));
    } else {
        painter.fillRect(frame, element.color);
    }
    if (rounded) painter.restore();
}

void paintPlain(QPainter& painter, const OverviewRenderer::Element& element, const QImage& image, double k) {
    const Rect& f = element.frame;
    double w = f.size.width;
    double h = f.size.height;
    // The image area is set as fractions of a 200 by 214 frame, so it stretches with the element's
    // own size.
    QRectF area(f.origin.x + 12 * w / 200, f.origin.y + 8 * h / 214, 176 * w / 200, 140 * h / 214);
    if (!image.isNull()) {
        double aspect = image.width() / std::max(static_cast<double>(image.height()), 1.0);
        // Fits the image inside the area, centred across and resting on the bottom edge. In an
        // area of 176 by 140, an image of aspect 2 gets min(140, 88) = 88 in height and 176 in
        // width.
        double height = std::min(area.height(), area.width() / aspect);
        double width = aspect * height;
        painter.drawImage(QRectF(area.center().x() - width / 2, area.bottom() - height, width, height), image);
        return;
    }
    double side = 0.8 * std::min(area.width(), area.height());
    double radius = 0.12 * side;
    QRectF square(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    if (radius * k < kRoundedPixels) {
        painter.fillRect(square, element.color);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(square, radius, radius);
    painter.fillPath(path, element.color);
}

}  // namespace

OverviewRenderer::OverviewRenderer(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers)
    : loop_(std::move(loop)), queue_(std::move(workers), Workers::Priority::userInitiated) {}

void OverviewRenderer::render(Snapshot snapshot, double pixelsPerPoint, Completion completion) {
    // Makes earlier requests stale at once, including one being drawn now; its result is dropped
    // when it reaches the main loop.
    std::uint64_t token = ++generation;
    bool queued = false;
    {
        std::lock_guard lock(waiting_->mutex);
        // A job is queued while a request waits; the older request goes undrawn.
        queued = waiting_->request.has_value();
        waiting_->request = Request{token, std::move(snapshot), pixelsPerPoint, std::move(completion)};
    }
    if (queued) return;
    // The job shares the slot but holds the renderer weakly, so queued work does not keep it
    // alive. The renderer itself must be owned by a shared_ptr, or the weak pointer is empty and
    // no completion runs.
    queue_.async([waiting = waiting_, weak = weak_from_this(), loop = loop_] { drawWaiting(waiting, weak, loop); });
}

void OverviewRenderer::drawWaiting(const std::shared_ptr<Waiting>& waiting, const std::weak_ptr<OverviewRenderer>& weak,
                                   const std::shared_ptr<MainLoop>& loop) {
    std::optional<Request> request;
    {
        std::lock_guard lock(waiting->mutex);
        // Emptying the slot tells the next render() to queue a new job. Drawing happens after the
        // lock is released, so render() does not wait for it.
        request.swap(waiting->request);
    }
    if (!request) return;
    QImage image = draw(request->snapshot, request->pixelsPerPoint);
    ++waiting->drawn;
    loop->post([weak, token = request->token, image = std::move(image), bounds = request->snapshot.bounds,
                completion = std::move(request->completion)] {
        auto renderer = weak.lock();
        // The completion of an overtaken request is never called, so callers can't count on one
        // call per render().
        if (!renderer || renderer->generation != token) return;
        completion(image, bounds);
    });
}

QSize OverviewRenderer::bitmapSize(const Rect& bounds, double pixelsPerPoint, double* scale) {
    double longest = std::max(bounds.size.width, bounds.size.height);
    // Lowers the scale where the longer side would pass the limit: with a limit of 4000, a side of
    // 10000 points is drawn at 0.4 at most. A side of 1 or less skips the division, which zero
    // would break.
    double k = longest > 1 ? std::min(pixelsPerPoint, kLargestSide / longest) : std::min(pixelsPerPoint, kLargestSide);
    if (scale) *scale = k;
    // Clamped before conversion: NaN or huge products are no pixel count.
    int w = std::max(1, clampToInt(std::floor(std::clamp(bounds.size.width * k, 0.0, kLargestSide + 1))));
    // A side never falls below one pixel, so a flat board still has a bitmap: 500 by 0 points at k
    // = 1 give 500 by 1.
    int h = std::max(1, clampToInt(std::floor(std::clamp(bounds.size.height * k, 0.0, kLargestSide + 1))));
    return QSize(w, h);
}

QImage OverviewRenderer::draw(const Snapshot& snapshot, double pixelsPerPoint) {
    // Bad input yields a null image, which drawWaiting() still passes to the completion.
    if (!snapshot.bounds.isFinite() || !std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0) return {};
    double k = 0;
    QSize size = bitmapSize(snapshot.bounds, pixelsPerPoint, &k);
    return drawArea(snapshot.items, snapshot.bounds.origin, k, QRect(QPoint(0, 0), size));
}

QImage OverviewRenderer::drawArea(const std::vector<Element>& items, Point origin, double k, const QRect& pixels) {
    if (pixels.isEmpty() || !std::isfinite(k) || k <= 0) return {};
    QImage bitmap(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    // The image is null when its memory can't be allocated.
    if (bitmap.isNull()) return {};
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    // Board y grows down like the image's, so a plain scale and shift map board
    // points to pixels; a whole-pixel shift keeps an area's pixels those of the
    // whole bitmap.
    painter.translate(-pixels.x(), -pixels.y());
    // The calls apply to a point in reverse order: with origin x 100, k = 0.5 and pixels.x() 20,
    // board x 300 becomes 200, then 100, then 80.
    painter.scale(k, k);
    painter.translate(-origin.x, -origin.y);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Painted in list order, so later elements cover earlier ones.
    for (const Element& element : items) {
        if (!element.frame.isFinite()) continue;
        if (element.isNote) {
            painter.fillRect(qRect(element.frame), element.color);
            continue;
        }
        // A null image is no error here: both painters fall back to the element's colour.
        QImage image = qImage(element.image);
        if (element.isMedia)
            paintMedia(painter, element, image, k);
        else
            paintPlain(painter, element, image, k);
    }
    painter.end();
    return bitmap;
}

}  // namespace tesselwick
