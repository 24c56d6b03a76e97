#include "Layers/private/SmoothReduction.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace tesselwick {

// QImage's smooth reduction weighs, along each side, the source pixels a
// reduced one covers: the first by how much of it is covered, the whole ones
// by a fixed share rounded up, and the last by what is left of 2^14. Those
// shares, and the order the sums are rounded in, are followed exactly here.
bool SmoothReduction::Axis::make(int from, int to) {
    if (to < 1 || to > from) return false;
    const std::int64_t step = (static_cast<std::int64_t>(from) << 16) / to;
    const std::int64_t share = ((static_cast<std::int64_t>(to) << 14) + from - 1) / from;
    // The longest run: a partial first pixel, whole shares, what is left.
    taps = static_cast<int>(((1 << 14) + share - 1) / share) + 1;
    index.assign(static_cast<std::size_t>(to) * taps, 0);
    weights.assign(static_cast<std::size_t>(to) * taps, 0);
    std::int64_t at = 0;
    for (int i = 0; i < to; ++i, at += step) {
        int* runIndex = index.data() + static_cast<std::size_t>(i) * taps;
        std::uint32_t* runWeights = weights.data() + static_cast<std::size_t>(i) * taps;
        int pixel = static_cast<int>(at >> 16), n = 0;
        std::int64_t weight = ((0x10000 - (at & 0xffff)) * share) >> 16;
        runIndex[n] = pixel;
        runWeights[n++] = static_cast<std::uint32_t>(weight);
        std::int64_t left = (1 << 14) - weight;
        for (; left > share; left -= share) {
            runIndex[n] = ++pixel;
            runWeights[n++] = static_cast<std::uint32_t>(share);
            if (n == taps) return false;
        }
        if (left > 0) {  // a share of nothing is not read
            if (n == taps) return false;
            runIndex[n] = ++pixel;
            runWeights[n++] = static_cast<std::uint32_t>(left);
        }
        if (pixel >= from) return false;
        for (; n < taps; ++n) runIndex[n] = pixel;
    }
    return true;
}

bool SmoothReduction::prepare(const QImage& source, QSize size) {
    if (source.format() != QImage::Format_ARGB32_Premultiplied || source.isNull()) return false;
    if (!columns_.make(source.width(), size.width()) || !rows_.make(source.height(), size.height())) return false;
    bits_ = source.constBits();
    stride_ = source.bytesPerLine();
    return true;
}

namespace {

// The sums of one channel a lane, as QImage keeps them: 32-bit, wrapping as its shifts expect.
struct Sums {
    std::uint32_t c[4];
};

// A pixel's four channels widened to lanes: without SSE4.1 (older machines), lane by lane.
inline void addWeighted(Sums& sum, std::uint32_t pixel, std::uint32_t w) {
    sum.c[0] += (pixel & 0xff) * w;
    sum.c[1] += ((pixel >> 8) & 0xff) * w;
    sum.c[2] += ((pixel >> 16) & 0xff) * w;
    sum.c[3] += (pixel >> 24) * w;
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// Summed across first, each source row once, then down: the sums, and their
// rounding, are those of summing each reduced pixel's run across then down.
__attribute__((target("sse4.1"))) void SmoothReduction::windowFast(int x0, int x1, int y0, int y1, std::uint32_t* out,
                                                                   qsizetype stride) {
    const int width = x1 - x0;
    const int r0 = rows_.index[static_cast<std::size_t>(y0) * rows_.taps];
    const int r1 = rows_.index[static_cast<std::size_t>(y1) * rows_.taps - 1] + 1;
    auto* across = reinterpret_cast<__m128i*>(across_.data());
    const int taps = columns_.taps;
    for (int r = r0; r < r1; ++r) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(bits_ + r * stride_);
        __m128i* to = across + static_cast<std::size_t>(r - r0) * width;
        const int* index = columns_.index.data() + static_cast<std::size_t>(x0) * taps;
        const std::uint32_t* weights = columns_.weights.data() + static_cast<std::size_t>(x0) * taps;
        for (int x = 0; x < width; ++x, index += taps, weights += taps) {
            __m128i sum = _mm_setzero_si128();
            for (int t = 0; t < taps; ++t)
                sum = _mm_add_epi32(sum, _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(line[index[t]]))),
                                                         _mm_set1_epi32(static_cast<int>(weights[t]))));
            _mm_storeu_si128(to + x, _mm_srli_epi32(sum, 4));
        }
    }
    const int rowTaps = rows_.taps;
    for (int y = y0; y < y1; ++y, out += stride) {
        const int* index = rows_.index.data() + static_cast<std::size_t>(y) * rowTaps;
        const std::uint32_t* weights = rows_.weights.data() + static_cast<std::size_t>(y) * rowTaps;
        for (int x = 0; x < width; ++x) {
            __m128i sum = _mm_setzero_si128();
            for (int t = 0; t < rowTaps; ++t)
                sum = _mm_add_epi32(sum, _mm_mullo_epi32(_mm_loadu_si128(across + static_cast<std::size_t>(index[t] - r0) * width + x),
                                                         _mm_set1_epi32(static_cast<int>(weights[t]))));
            sum = _mm_srli_epi32(sum, 24);
            sum = _mm_packus_epi32(sum, sum);
            out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
        }
    }
}

namespace {
bool hasSse41() {
    static const bool supported = __builtin_cpu_supports("sse4.1");
    return supported;
}
}  // namespace
#else
namespace {
bool hasSse41() { return false; }
}  // namespace
#endif

void SmoothReduction::window(int x0, int x1, int y0, int y1, std::uint32_t* out, qsizetype stride) {
    if (x0 >= x1 || y0 >= y1) return;
    const int width = x1 - x0;
    const int r0 = rows_.index[static_cast<std::size_t>(y0) * rows_.taps];
    const int r1 = rows_.index[static_cast<std::size_t>(y1) * rows_.taps - 1] + 1;
    across_.resize(static_cast<std::size_t>(r1 - r0) * width * 4);
    if (vectors_ && hasSse41()) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        windowFast(x0, x1, y0, y1, out, stride);
        return;
#endif
    }
    auto* across = reinterpret_cast<Sums*>(across_.data());
    const int taps = columns_.taps, rowTaps = rows_.taps;
    for (int r = r0; r < r1; ++r) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(bits_ + r * stride_);
        for (int x = x0; x < x1; ++x) {
            Sums sum{};
            for (int t = x * taps; t < (x + 1) * taps; ++t)
                addWeighted(sum, line[columns_.index[t]], columns_.weights[t]);
            for (std::uint32_t& v : sum.c) v >>= 4;
            across[static_cast<std::size_t>(r - r0) * width + (x - x0)] = sum;
        }
    }
    for (int y = y0; y < y1; ++y, out += stride) {
        for (int x = 0; x < width; ++x) {
            Sums sum{};
            for (int t = y * rowTaps; t < (y + 1) * rowTaps; ++t) {
                const Sums& down = across[static_cast<std::size_t>(rows_.index[t] - r0) * width + x];
                for (int k = 0; k < 4; ++k) sum.c[k] += down.c[k] * rows_.weights[t];
            }
            out[x] = (sum.c[0] >> 24) | ((sum.c[1] >> 24) << 8) | ((sum.c[2] >> 24) << 16) | ((sum.c[3] >> 24) << 24);
        }
    }
}

}  // namespace tesselwick
