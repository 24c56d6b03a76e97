#include "Canvas/Layers/ImageBlit.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <cstdint>

#include "Canvas/Layers/PremultipliedPixel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESSELWICK_BLIT_AVX2 1
#endif

namespace tesselwick {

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

// The raster image the painter writes into, when it writes plainly: source
// over, opaque, no clip of its own, coordinates a whole-pixel offset of the image's.
QImage* plainTarget(QPainter& painter, QPoint& offset) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return nullptr;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1 ||
        painter.hasClipping())
        return nullptr;
    const QTransform& toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate) return nullptr;
    double dx = toDevice.dx(), dy = toDevice.dy();
    if (dx != std::floor(dx) || dy != std::floor(dy) || std::abs(dx) > 1e6 || std::abs(dy) > 1e6) return nullptr;
    offset = QPoint(static_cast<int>(dx), static_cast<int>(dy));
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
        if (clip.isEmpty()) {
            if (!area.isEmpty()) copyRect(*target, place, image, area);
        } else {
            for (const QRect& part : clip & area) copyRect(*target, place, image, part);
        }
        _mm_sfence();  // the streamed pixels land before anything else reads them
        return;
    }
#endif
    painter.drawImage(at, image);
}

}  // namespace tesselwick
