#include "Layers/private/ImageBlit.h"

#include <QColor>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <sched.h>
#include <algorithm>
#include <atomic>
#include <optional>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>
#include <cstdlib>

#include "Layers/private/BlitStream.h"
#include "Layers/private/BlitWorker.h"
#include "Layers/private/PixelRows.h"
#include "Layers/private/PremultipliedPixel.h"
#include "Layers/private/RasterTarget.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESSELWICK_BLIT_AVX2 1
#endif

namespace tesselwick {

namespace {

std::atomic<bool> holdingCopies{true};
std::atomic<bool> checkingOrder{false};
std::atomic<int> misordered{0};
std::atomic<long> heldCount{0};
std::atomic<bool> streamingBlits{true};

// The clip a renderer knows its painter to have, in whole device pixels.
struct KnownClip {
    const QPainter* painter = nullptr;
    std::optional<QRect> clip;
};
thread_local KnownClip knownClip;

}  // namespace

#ifdef TESSELWICK_BLIT_AVX2

namespace {

// Whether the process may run on one processor only: a second thread then
// only takes turns with the painting one, and each hand-off costs more than
// the drawings it takes over. Asked once, as the process is started.
bool onOneCore() {
    static const bool one = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1;
    }();
    return one;
}

// Below this many pixels the painter's own call costs less than finding its target.
constexpr qsizetype kMinimumPixels = 128 * 128;

__attribute__((target("avx2"))) inline void blendEight(std::uint32_t* d, const std::uint32_t* s, __m256i pixels,
                                                       __m256i alpha) {
    if (_mm256_testc_si256(pixels, alpha)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), pixels);
    } else if (!_mm256_testz_si256(pixels, alpha)) {
        for (int k = 0; k < 8; ++k) PremultipliedPixel::sourceOver(d[k], s[k]);
    }
}

// One row: whole cache lines of opaque pixels are streamed to memory, the rest
// blended in place.
__attribute__((target("avx2"))) void blendRow(std::uint32_t* d, const std::uint32_t* s, int n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i < n && (reinterpret_cast<std::uintptr_t>(d + i) & 63) != 0; ++i)
        PremultipliedPixel::sourceOver(d[i], s[i]);
    for (; i + 16 <= n; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
        if (_mm256_testc_si256(_mm256_and_si256(a, b), alpha)) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i), a);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(d + i + 8), b);
            continue;
        }
        blendEight(d + i, s + i, a, alpha);
        blendEight(d + i + 8, s + i + 8, b, alpha);
    }
    for (; i < n; ++i) PremultipliedPixel::sourceOver(d[i], s[i]);
}

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// The raster image the painter writes into, in a format copied by hand.
QImage* rasterImage(QPainter& painter) {
    QImage* image = RasterTarget::rasterImage(painter);
    if (!image || (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32))
        return nullptr;
    return image;
}

// That image, when the painter writes plainly: source over, opaque, no clip of
// its own, coordinates a whole-pixel offset of the image's.
QImage* plainTarget(QPainter& painter, QPoint& offset) {
    QImage* image = rasterImage(painter);
    if (!image) return nullptr;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1 ||
        painter.hasClipping())
        return nullptr;
    std::optional<QPoint> shift = RasterTarget::wholePixelOffset(painter);
    if (!shift) return nullptr;
    offset = *shift;
    return image;
}

void copyRect(QImage& target, QPoint at, const QImage& image, const QRect& area) {
    // Written where the painter writes: the target's own pixels, not a detached copy.
    auto* bits = const_cast<uchar*>(static_cast<const QImage&>(target).constBits());
    qsizetype stride = target.bytesPerLine();
    int n = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(bits + y * stride) + area.left();
        auto* s = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y - at.y())) + (area.left() - at.x());
        blendRow(d, s, n);
    }
}

// Below this many pixels a second thread costs more than it saves.
constexpr qsizetype kThreadedPixels = 1024 * 256;
// Bands of rows the two threads take one at a time: a thread that starts late
// leaves more of them to the other.
constexpr int kBands = 8;

// A drawing held until its target is next drawn on otherwise.
struct Held {
    enum class Kind : std::uint8_t { copy, blend, fill };
    QImage image;  // kept while held: the cache may let go of it meanwhile
    QPoint place;
    QRect area;  // the target's pixels it writes
    Kind kind = Kind::copy;
    std::uint32_t value = 0;   // a blend's fade (0…255), a fill's pixel
    std::uint64_t before = 0;  // those pixels when held, for order checks
    const std::uint32_t* pixels = nullptr;  // the image's, found once
    qsizetype stride = 0;                   // in pixels
};

// Small blits are blended row by row without streaming: what a frame draws
// over them next reads them back from the caches.
void blendRect(QImage& target, const Held& h, const QRect& area) {
    auto* bits = const_cast<uchar*>(static_cast<const QImage&>(target).constBits());
    qsizetype stride = target.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(bits + y * stride) + area.left();
        const std::uint32_t* s = h.pixels + (y - h.place.y()) * h.stride + (area.left() - h.place.x());
        PixelRows::sourceOverFaded(d, s, area.width(), h.value);
    }
}

void fillRect(QImage& target, std::uint32_t pixel, const QRect& area) {
    auto* bits = const_cast<uchar*>(static_cast<const QImage&>(target).constBits());
    qsizetype stride = target.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(bits + y * stride) + area.left(), area.width(), pixel);
}

void drawPart(QImage& target, const Held& h, const QRect& part) {
    switch (h.kind) {
    case Held::Kind::copy: copyRect(target, h.place, h.image, part); return;
    case Held::Kind::blend: blendRect(target, h, part); return;
    case Held::Kind::fill: fillRect(target, h.value, part); return;
    }
}

// Which cells of a target's pixels held drawings reach, so that drawing
// elsewhere need not draw them first.
class Reach {
public:
    void mark(const QRect& area) {
        if (area.isEmpty()) return;
        for (int row = area.top() >> kShift; row <= area.bottom() >> kShift; ++row)
            std::fill_n(cells_.begin() + row * columns_ + (area.left() >> kShift),
                        (area.right() >> kShift) - (area.left() >> kShift) + 1, std::uint8_t{1});
    }
    bool meets(QRect area) const {
        area &= QRect(0, 0, columns_ << kShift, rows_ << kShift);
        if (area.isEmpty()) return false;
        for (int row = area.top() >> kShift; row <= area.bottom() >> kShift; ++row)
            for (int column = area.left() >> kShift; column <= area.right() >> kShift; ++column)
                if (cells_[static_cast<std::size_t>(row * columns_ + column)]) return true;
        return false;
    }
    // Empty, for a target of `size`.
    void reset(QSize size) {
        columns_ = (size.width() + (1 << kShift) - 1) >> kShift;
        rows_ = (size.height() + (1 << kShift) - 1) >> kShift;
        cells_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
    }

private:
    static constexpr int kShift = 5;  // cells of 32 × 32 pixels
    std::vector<std::uint8_t> cells_;
    int columns_ = 0, rows_ = 0;
};

struct Queue {
    QImage* target = nullptr;  // the innermost batch's
    std::vector<Held> held;
    Reach reach;  // of `held`, on `target`
    bool streaming = false;    // the stream's helper draws `held` as it comes
    BlitStream::Draw drawOne;  // what it calls, for the stream in progress
    qsizetype pixels = 0;
    bool prepared = false;
    bool threaded = false;      // a flush in this batch shared its rows
    bool lastThreaded = false;  // so did one in the last batch: the next likely will too
};

thread_local Queue queue;

std::uint64_t hashArea(const QImage& target, const QRect& area) {
    std::uint64_t h = 1469598103934665603ULL;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(target.constScanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x) h = (h ^ row[x]) * 1099511628211ULL;
    }
    return h;
}

// Rows cut where the held copies' pixels above are about a band's share.
std::vector<int> bandEdges(const std::vector<Held>& all, std::size_t from, qsizetype pixels) {
    auto held = std::span(all).subspan(from);
    int top = held.front().area.top(), bottom = held.front().area.bottom() + 1;
    for (const Held& h : held) {
        top = std::min(top, h.area.top());
        bottom = std::max(bottom, h.area.bottom() + 1);
    }
    std::vector<qsizetype> change(static_cast<size_t>(bottom - top) + 1, 0);
    for (const Held& h : held) {
        change[static_cast<size_t>(h.area.top() - top)] += h.area.width();
        change[static_cast<size_t>(h.area.bottom() + 1 - top)] -= h.area.width();
    }
    std::vector<int> edges{top};
    qsizetype width = 0, done = 0;
    for (int y = top; y < bottom; ++y) {
        width += change[static_cast<size_t>(y - top)];
        done += width;
        if (done * kBands >= pixels * static_cast<qsizetype>(edges.size()) && y + 1 < bottom) edges.push_back(y + 1);
    }
    edges.push_back(bottom);
    return edges;
}

// Asks for the first rows of a held drawing within rows [top, bottom), its
// source's and the target's, while the drawings before it are drawn: small
// blits scattered over the frame would each wait for memory in turn.
void prefetchPart(const QImage& target, const Held& h, int top, int bottom) {
    if (h.kind == Held::Kind::copy) return;  // large, and streamed past the caches
    constexpr int kRows = 48;
    int first = std::max(top, h.area.top()), last = std::min({bottom, h.area.bottom() + 1, first + kRows});
    const uchar* bits = target.constBits();  // read only: no copy of a shared image
    const qsizetype line = target.bytesPerLine(), bytes = static_cast<qsizetype>(h.area.width()) * 4;
    for (int y = first; y < last; ++y) {
        const uchar* to = bits + y * line + h.area.left() * 4;
        for (qsizetype x = 0; x < bytes; x += 64) __builtin_prefetch(to + x, 1);
        __builtin_prefetch(to + bytes - 1, 1);
        if (h.kind == Held::Kind::fill) continue;
        const auto* from = reinterpret_cast<const uchar*>(h.pixels + (y - h.place.y()) * h.stride +
                                                          (h.area.left() - h.place.x()));
        for (qsizetype x = 0; x < bytes; x += 64) __builtin_prefetch(from + x);
        __builtin_prefetch(from + bytes - 1);
    }
}

constexpr std::size_t kAhead = 3;  // drawings fetched ahead of the one drawn

// The held drawings' parts in rows [top, bottom), from `from` on, in the order drawn.
void drawBand(QImage& target, const std::vector<Held>& held, std::size_t from, int top, int bottom) {
    thread_local std::vector<std::uint32_t> inBand;
    inBand.clear();
    for (std::size_t i = from; i < held.size(); ++i)
        if (held[i].area.top() < bottom && held[i].area.bottom() >= top) inBand.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t k = 0; k < inBand.size(); ++k) {
        if (k + kAhead < inBand.size()) prefetchPart(target, held[inBand[k + kAhead]], top, bottom);
        const Held& h = held[inBand[k]];
        int first = std::max(top, h.area.top()), last = std::min(bottom, h.area.bottom() + 1);
        drawPart(target, h, QRect(h.area.left(), first, h.area.width(), last - first));
    }
}

void drawHeld(Queue& q) {
    if (q.held.empty()) return;
    QImage& target = *q.target;
    std::size_t from = 0;  // what the stream's helper drew meanwhile
    if (q.streaming) {
        from = BlitStream::end();
        q.streaming = false;
    }
    if (checkingOrder.load(std::memory_order_relaxed))
        for (const Held& h : q.held)
            if (hashArea(target, h.area) != h.before) misordered.fetch_add(1, std::memory_order_relaxed);
    qsizetype pixels = 0;
    for (std::size_t i = from; i < q.held.size(); ++i)
        pixels += static_cast<qsizetype>(q.held[i].area.width()) * q.held[i].area.height();
    if (from == q.held.size()) {
        // all drawn by the stream's helper
    } else if (pixels < kThreadedPixels || onOneCore()) {
        drawBand(target, q.held, from, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        _mm_sfence();
    } else {
        q.threaded = true;
        std::vector<int> edges = bandEdges(q.held, from, pixels);
        BlitWorker::run(static_cast<int>(edges.size()) - 1, [&](int band) {
            drawBand(target, q.held, from, edges[static_cast<size_t>(band)], edges[static_cast<size_t>(band) + 1]);
            _mm_sfence();  // the streamed pixels land before the band is reported done
        });
    }
    ImageBlit::detail::heldOnAnyThread.fetch_sub(static_cast<long>(q.held.size()), std::memory_order_relaxed);
    q.held.clear();  // keeps its capacity for the next frame
    q.reach.reset(target.size());
    q.pixels = 0;
    q.prepared = false;
}

// Held drawings a stream may take before its helper must stop and let them move.
constexpr std::size_t kStreamCapacity = 1 << 14;

// A frame of many drawings: a few large copies are drawn faster together in
// bands than one after another on one thread.
constexpr std::size_t kStreamAfter = 32;
constexpr qsizetype kStreamLargest = 1 << 17;

// From then on the stream's helper draws them as they come, while the frame
// is walked. (Not while order is checked: the checks read the target as it
// is drawn.)
void startStream(Queue& q) {
    if (!streamingBlits.load(std::memory_order_relaxed) || onOneCore()) return;
    if (q.held.capacity() < kStreamCapacity) q.held.reserve(kStreamCapacity);
    const Held* held = q.held.data();
    QImage* target = q.target;
    q.drawOne = [held, target](std::size_t index, std::size_t published) {
        const Held& h = held[index];
        // A large one (a canvas filled) is left for the flush, which shares its rows between two threads.
        if (static_cast<qsizetype>(h.area.width()) * h.area.height() > kStreamLargest) return false;
        if (index + kAhead < published) prefetchPart(*target, held[index + kAhead], std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max());
        drawPart(*target, h, h.area);
        if (h.kind == Held::Kind::copy) _mm_sfence();  // streamed pixels land before the entry counts as drawn
        return true;
    };
    q.streaming = BlitStream::begin(q.drawOne);
    if (q.streaming) BlitStream::publish(q.held.size());
}

void hold(Queue& q, QImage& target, Held h) {
    if (q.streaming && q.held.size() == q.held.capacity()) drawHeld(q);  // the helper reads them where they are
    if (!h.image.isNull()) {
        h.pixels = reinterpret_cast<const std::uint32_t*>(h.image.constBits());
        h.stride = h.image.bytesPerLine() / 4;
    }
    if (checkingOrder.load(std::memory_order_relaxed)) h.before = hashArea(target, h.area);
    heldCount.fetch_add(1, std::memory_order_relaxed);
    ImageBlit::detail::heldOnAnyThread.fetch_add(1, std::memory_order_relaxed);
    q.pixels += static_cast<qsizetype>(h.area.width()) * h.area.height();
    q.reach.mark(h.area);
    q.held.push_back(std::move(h));
    if (q.streaming) {
        BlitStream::publish(q.held.size());
    } else if (q.held.size() == kStreamAfter && !checkingOrder.load(std::memory_order_relaxed)) {
        startStream(q);
    }
    if (!q.prepared && q.pixels * 2 >= kThreadedPixels && !onOneCore()) {  // the helper wakes while the frame goes on
        q.prepared = true;
        BlitWorker::prepare();
    }
}

}  // namespace

#endif

void ImageBlit::draw(QPainter& painter, QPoint at, const QImage& image) {
#ifdef TESSELWICK_BLIT_AVX2
    QPoint offset;
    QImage* target = nullptr;
    if (static_cast<qsizetype>(image.width()) * image.height() >= kMinimumPixels &&
        image.format() == QImage::Format_ARGB32_Premultiplied && image.devicePixelRatio() == 1 && hasAvx2())
        target = plainTarget(painter, offset);
    if (target) {
        QPoint place = at + offset;
        QRect area = QRect(place, image.size()) & target->rect();
        QRegion clip = painter.paintEngine()->systemClip();  // a widget's region to repaint, in device pixels
        Queue& q = queue;
        bool holds = q.target == target && holdingCopies.load(std::memory_order_relaxed);
        auto copy = [&](const QRect& part) {
            if (part.isEmpty()) return;
            if (holds)
                hold(q, *target, {image, place, part});
            else
                copyRect(*target, place, image, part);
        };
        if (clip.isEmpty()) {
            copy(area);
        } else {
            for (const QRect& part : clip & area) copy(part);
        }
        if (!holds) _mm_sfence();  // the streamed pixels land before anything else reads them
        return;
    }
#endif
    flush(painter);
    painter.drawImage(at, image);
}

#ifdef TESSELWICK_BLIT_AVX2

namespace {

// The image the batch holds drawings onto, when the painter writes there
// plainly enough for a held drawing: source over, a whole-pixel shift, and
// any clip of its own known as whole pixels (`clip`, in the target's pixels).
QImage* heldTarget(QPainter& painter, QPoint& offset, std::optional<QRect>& clip) {
    Queue& q = queue;
    if (!q.target || !holdingCopies.load(std::memory_order_relaxed) || !hasAvx2()) return nullptr;
    if (RasterTarget::rasterImage(painter) != q.target) return nullptr;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) return nullptr;
    std::optional<QPoint> shift = RasterTarget::wholePixelOffset(painter);
    if (!shift) return nullptr;
    offset = *shift;
    clip.reset();
    if (painter.hasClipping()) {
        if (knownClip.painter != &painter || !knownClip.clip) return nullptr;
        clip = knownClip.clip->translated(offset);
    }
    return q.target;
}

// Holds `h` over `area` cut by the clips: the painter's and a widget's region to repaint.
void holdClipped(QPainter& painter, QImage& target, Held h, QRect area, const std::optional<QRect>& clip) {
    area &= target.rect();
    if (clip) area &= *clip;
    QRegion system = painter.paintEngine()->systemClip();
    if (system.isEmpty()) {
        if (area.isEmpty()) return;
        h.area = area;
        hold(queue, target, std::move(h));
        return;
    }
    for (const QRect& part : system & area) {
        Held copy = h;
        copy.area = part;
        hold(queue, target, std::move(copy));
    }
}

bool holdsFormat(const QImage& target) {
    return target.format() == QImage::Format_ARGB32_Premultiplied || target.format() == QImage::Format_RGB32;
}

}  // namespace

#endif

void ImageBlit::blend(QPainter& painter, QPoint at, const QImage& image) {
#ifdef TESSELWICK_BLIT_AVX2
    QPoint offset;
    std::optional<QRect> clip;
    if (image.format() == QImage::Format_ARGB32_Premultiplied && image.devicePixelRatio() == 1) {
        if (QImage* target = heldTarget(painter, offset, clip); target && holdsFormat(*target)) {
            // The opacity as Qt's raster engine takes it: in 256ths, then as an alpha.
            int whole = static_cast<int>(painter.opacity() * 256);
            if (whole <= 0) return;
            std::uint32_t fade = whole >= 256 ? 255 : static_cast<std::uint32_t>(whole * 255) >> 8;
            QPoint place = at + offset;
            holdClipped(painter, *target, {image, place, {}, Held::Kind::blend, fade}, QRect(place, image.size()), clip);
            return;
        }
    }
#endif
    flush(painter);
    RasterTarget::prefetch(painter, QRect(at, image.size()));
    painter.drawImage(at, image);
}

void ImageBlit::fill(QPainter& painter, const QRect& area, const QColor& color) {
#ifdef TESSELWICK_BLIT_AVX2
    QPoint offset;
    std::optional<QRect> clip;
    if (color.alpha() == 255 && painter.opacity() == 1) {
        if (QImage* target = heldTarget(painter, offset, clip); target && holdsFormat(*target)) {
            holdClipped(painter, *target, {QImage(), {}, {}, Held::Kind::fill, color.rgba()}, area.translated(offset),
                        clip);
            return;
        }
    }
#endif
    flush(painter);
    painter.fillRect(area, color);
}

bool ImageBlit::holdBlend(QImage& target, QPoint place, const QImage& image, const QRect& area) {
#ifdef TESSELWICK_BLIT_AVX2
    if (queue.target != &target || !holdingCopies.load(std::memory_order_relaxed)) return false;
    if (!area.isEmpty()) hold(queue, target, {image, place, area, Held::Kind::blend, 255});
    return true;
#else
    (void)target, (void)place, (void)image, (void)area;
    return false;
#endif
}

bool ImageBlit::holds(const QPainter& painter) {
#ifdef TESSELWICK_BLIT_AVX2
    return queue.target && holdingCopies.load(std::memory_order_relaxed) &&
           RasterTarget::rasterImage(painter) == queue.target;
#else
    (void)painter;
    return false;
#endif
}

void ImageBlit::flushUnder(QPainter& painter, const QRect& area) {
    if (detail::heldOnAnyThread.load(std::memory_order_relaxed) == 0) return;
    std::optional<QPoint> offset = RasterTarget::wholePixelOffset(painter);
    if (!offset) {
        detail::flushHeld(painter);
        return;
    }
    flushUnderPixels(painter, area.translated(*offset));
}

void ImageBlit::flushUnderPixels(QPainter& painter, const QRect& pixels) {
    if (detail::heldOnAnyThread.load(std::memory_order_relaxed) == 0) return;
#ifdef TESSELWICK_BLIT_AVX2
    Queue& q = queue;
    if (q.held.empty()) return;
    if (RasterTarget::rasterImage(painter) == q.target && !q.reach.meets(pixels)) return;
#endif
    detail::flushHeld(painter);
}

ImageBlit::ClipNote::ClipNote(const QPainter& painter, std::optional<QRect> clip)
    : outerPainter_(knownClip.painter), outerClip_(knownClip.clip) {
    knownClip = {&painter, clip};
}

ImageBlit::ClipNote::~ClipNote() { knownClip = {outerPainter_, outerClip_}; }

std::atomic<long> ImageBlit::detail::heldOnAnyThread{0};

void ImageBlit::detail::flushHeld(QPainter& painter) {
#ifdef TESSELWICK_BLIT_AVX2
    Queue& q = queue;
    if (q.held.empty()) return;
    // Another image (one being made for a cache) leaves the held copies alone.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image && static_cast<QImage*>(device) != q.target) return;
    drawHeld(q);
#else
    (void)painter;
#endif
}

ImageBlit::Batch::Batch(QPainter& painter) {
#ifdef TESSELWICK_BLIT_AVX2
    drawHeld(queue);  // an outer batch's copies go first
    outerTarget_ = queue.target;
    queue.target = rasterImage(painter);  // copies onto other images (made for caches) are drawn at once
    if (queue.target) queue.reach.reset(queue.target->size());
    if (queue.target && queue.lastThreaded) {  // the helper wakes while the frame walks to its copies
        queue.prepared = true;
        BlitWorker::prepare();
    }
#else
    (void)painter;
#endif
}

ImageBlit::Batch::~Batch() {
#ifdef TESSELWICK_BLIT_AVX2
    // Its copies are drawn while its target is known to be there.
    drawHeld(queue);
    queue.lastThreaded = queue.threaded;
    queue.threaded = false;
    queue.target = outerTarget_;
    if (queue.target) queue.reach.reset(queue.target->size());
#endif
}

void ImageBlit::setHolding(bool hold) { holdingCopies.store(hold); }

void ImageBlit::setCheckingOrder(bool check) { checkingOrder.store(check); }

void ImageBlit::setStreaming(bool stream) { streamingBlits.store(stream); }

int ImageBlit::orderFaults() { return misordered.load(); }

long ImageBlit::heldCopies() { return heldCount.load(); }

}  // namespace tesselwick
