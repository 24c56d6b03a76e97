#include "Layers/private/PixelRows.h"

#include "Layers/private/PremultipliedPixel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TESSELWICK_ROWS_AVX2 1
#endif

namespace tesselwick::PixelRows {

void sourceOverFadedPlain(std::uint32_t* to, const std::uint32_t* from, int count, std::uint32_t alpha) {
    for (int i = 0; i < count; ++i)
        PremultipliedPixel::sourceOver(to[i], alpha == 255 ? from[i] : PremultipliedPixel::byteMul(from[i], alpha));
}

#ifdef TESSELWICK_ROWS_AVX2

namespace {

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// x × a / 255 rounded as Qt does, each 16-bit lane a channel (a ≤ 255 in every lane).
__attribute__((target("avx2"))) inline __m256i mulLanes(__m256i x, __m256i a) {
    __m256i t = _mm256_mullo_epi16(x, a);
    t = _mm256_add_epi16(t, _mm256_srli_epi16(t, 8));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(0x80)), 8);
}

// Each pixel's four channels times its own lane of `a` (the alpha in both halves of each pixel's words).
__attribute__((target("avx2"))) inline __m256i byteMul(__m256i x, __m256i a) {
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    __m256i rb = mulLanes(_mm256_and_si256(x, low), a);
    __m256i ag = mulLanes(_mm256_and_si256(_mm256_srli_epi32(x, 8), low), a);
    return _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
}

// The inverted alpha of each pixel in both 16-bit halves of its word.
__attribute__((target("avx2"))) inline __m256i inverseAlpha(__m256i s) {
    __m256i a = _mm256_srli_epi32(s, 24);
    a = _mm256_xor_si256(a, _mm256_set1_epi32(0xff));
    return _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
}

__attribute__((target("avx2"))) void sourceOverEight(std::uint32_t* to, const std::uint32_t* from, int count,
                                                     std::uint32_t alpha) {
    const __m256i fade = _mm256_set1_epi32(static_cast<int>(alpha | (alpha << 16)));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        if (alpha != 255) s = byteMul(s, fade);
        if (_mm256_testz_si256(s, s)) continue;  // nothing to lay over
        if (_mm256_testc_si256(s, opaque)) {     // opaque: what lies beneath is not read
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), s);
            continue;
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + i));
        d = _mm256_add_epi8(s, byteMul(d, inverseAlpha(s)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), d);
    }
    sourceOverFadedPlain(to + i, from + i, count - i, alpha);
}

}  // namespace

#endif

void sourceOverFaded(std::uint32_t* to, const std::uint32_t* from, int count, std::uint32_t alpha) {
#ifdef TESSELWICK_ROWS_AVX2
    if (count >= 8 && hasAvx2()) {
        sourceOverEight(to, from, count, alpha);
        return;
    }
#endif
    sourceOverFadedPlain(to, from, count, alpha);
}

void sourceOver(std::uint32_t* to, const std::uint32_t* from, int count) { sourceOverFaded(to, from, count, 255); }

}  // namespace tesselwick::PixelRows
