#pragma once

#include <QPoint>
#include <QRect>
#include <atomic>
#include <optional>

class QColor;
class QImage;
class QPainter;

namespace tesselwick {

// Draws a premultiplied image at a whole device pixel, source over, as
// QPainter::drawImage does with the painter in device coordinates.
namespace ImageBlit {

// Large images drawn onto a raster image (without a clip, at opacity 1) are
// copied by hand: their opaque runs are written past the caches, as nothing
// reads a frame's pixels back while it paints. A screen covered by card images
// then costs one read of the images and one write of the screen, not also a
// read of the screen. Anything else is drawn by the painter.
// Inside a Batch, such copies are held and drawn together at the next flush.
void draw(QPainter& painter, QPoint at, const QImage& image);

// A premultiplied image of any size drawn source over at the painter's
// opacity, at `at` in the painter's coordinates (its world transform a
// whole-pixel shift at most). Inside a Batch, held when the painter writes
// plainly (its clip, if any, as a ClipNote tells it), else drawn at once.
void blend(QPainter& painter, QPoint at, const QImage& image);

// An opaque colour filled into `area` (the painter's coordinates, as above),
// held as a blend is.
void fill(QPainter& painter, const QRect& area, const QColor& color);

// A blit made by hand elsewhere, of `area` of `target` (its own pixels) from
// `image` placed at `place`: held when a batch holds copies onto `target`, else
// false and the caller draws it.
bool holdBlend(QImage& target, QPoint place, const QImage& image, const QRect& area);

// Whether drawing onto the painter's target is held.
bool holds(const QPainter& painter);

// The painter's clip as whole pixels in its device coordinates (before any
// widget offset), for as long as it lasts; null when it is not such a rectangle.
// Blends and fills under a clip are held only where a note tells it.
class ClipNote {
public:
    ClipNote(const QPainter& painter, std::optional<QRect> clip);
    ~ClipNote();
    ClipNote(const ClipNote&) = delete;
    ClipNote& operator=(const ClipNote&) = delete;

private:
    const QPainter* outerPainter_;
    std::optional<QRect> outerClip_;
};

namespace detail {
extern std::atomic<long> heldOnAnyThread;  // copies held by any thread's batch
void flushHeld(QPainter& painter);
}  // namespace detail

// Draws the held drawings when the painter draws onto their target. Whatever
// else draws there while drawings are held must flush first. Called before every
// layer's painting: with nothing held anywhere it costs one load.
inline void flush(QPainter& painter) {
    if (detail::heldOnAnyThread.load(std::memory_order_relaxed) != 0) detail::flushHeld(painter);
}

// Draws the held drawings before the painter draws within `area` (the
// painter's coordinates, its world transform the identity) if any of them lies
// there: drawings on pixels apart may come in any order.
void flushUnder(QPainter& painter, const QRect& area);
// The same for `pixels` of the painter's image.
void flushUnderPixels(QPainter& painter, const QRect& pixels);

// A scope in which copies, blends and fills are held: in a frame of many, a
// second thread draws them as they come; at a flush, or at the scope's end, the
// rest are drawn in their order, the target's rows shared between two threads.
// Each pixel takes the drawings over it in the order drawn, so the pixels are
// those of drawing each at once.
class Batch {
public:
    explicit Batch(QPainter& painter);  // holds the copies onto the painter's target
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    QImage* outerTarget_ = nullptr;
};

// For tests: whether a batch holds copies (else each is drawn at once), and
// whether a flush checks that nothing else drew where its held copies go,
// counting each that finds its pixels changed since it was held; how many
// copies were held so far.
void setHolding(bool hold);
void setCheckingOrder(bool check);
// Whether a second thread draws held drawings while the frame goes on (else all at the flush).
void setStreaming(bool stream);
int orderFaults();
long heldCopies();

}  // namespace ImageBlit

}  // namespace tesselwick
