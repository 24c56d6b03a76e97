#include "Canvas/Layers/ImageBlit.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Canvas/Layers/BlitWorker.h"
#include "Canvas/Layers/PaintTarget.h"
#include "Canvas/Layers/PremultipliedPixel.h"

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

}  // namespace

#ifdef TESSELWICK_BLIT_AVX2

namespace {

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
    QImage* image = PaintTarget::rasterImage(painter);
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
    std::optional<QPoint> shift = PaintTarget::wholePixelOffset(painter);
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

// A copy held until its target is next drawn on.
struct Held {
    QImage image;  // kept while held: the cache may let go of it meanwhile
    QPoint place;
    QRect area;                // the target's pixels it writes
    std::uint64_t before = 0;  // those pixels when held, for order checks
};

struct Queue {
    QImage* target = nullptr;  // the innermost batch's
    std::vector<Held> held;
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
std::vector<int> bandEdges(const std::vector<Held>& held, qsizetype pixels) {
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

void drawHeld(Queue& q) {
    if (q.held.empty()) return;
    QImage& target = *q.target;
    if (checkingOrder.load(std::memory_order_relaxed))
        for (const Held& h : q.held)
            if (hashArea(target, h.area) != h.before) misordered.fetch_add(1, std::memory_order_relaxed);
    if (q.pixels < kThreadedPixels) {
        for (const Held& h : q.held) copyRect(target, h.place, h.image, h.area);
        _mm_sfence();
    } else {
        q.threaded = true;
        std::vector<int> edges = bandEdges(q.held, q.pixels);
        BlitWorker::run(static_cast<int>(edges.size()) - 1, [&](int band) {
            for (const Held& h : q.held) {
                int top = std::max(edges[static_cast<size_t>(band)], h.area.top());
                int bottom = std::min(edges[static_cast<size_t>(band) + 1], h.area.bottom() + 1);
                if (top < bottom)
                    copyRect(target, h.place, h.image, QRect(h.area.left(), top, h.area.width(), bottom - top));
            }
            _mm_sfence();  // the streamed pixels land before the band is reported done
        });
    }
    ImageBlit::detail::heldOnAnyThread.fetch_sub(static_cast<long>(q.held.size()), std::memory_order_relaxed);
    q.held.clear();  // keeps its capacity for the next frame
    q.pixels = 0;
    q.prepared = false;
}

void hold(Queue& q, QImage& target, QPoint place, const QImage& image, const QRect& area) {
    bool checking = checkingOrder.load(std::memory_order_relaxed);
    heldCount.fetch_add(1, std::memory_order_relaxed);
    ImageBlit::detail::heldOnAnyThread.fetch_add(1, std::memory_order_relaxed);
    q.held.push_back({image, place, area, checking ? hashArea(target, area) : 0});
    q.pixels += static_cast<qsizetype>(area.width()) * area.height();
    if (!q.prepared && q.pixels * 2 >= kThreadedPixels) {  // the helper wakes while the frame goes on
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
                hold(q, *target, place, image, part);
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
#endif
}

void ImageBlit::setHolding(bool hold) { holdingCopies.store(hold); }

void ImageBlit::setCheckingOrder(bool check) { checkingOrder.store(check); }

int ImageBlit::orderFaults() { return misordered.load(); }

long ImageBlit::heldCopies() { return heldCount.load(); }

}  // namespace tesselwick
