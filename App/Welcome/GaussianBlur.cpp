/*
 * Blurs an image with box averages, running over the rows and then the columns for each of three
 * radii, which comes close to a Gaussian. apply fixes the pixel format, boxRadii picks the radii
 * and boxLine does one pass along one line, with a scratch buffer shared by all passes.
 */
#include "Welcome/GaussianBlur.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tesselwick::GaussianBlur {

namespace {

// Box widths whose three passes give the Gaussian's variance.
std::array<int, 3> boxRadii(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths must be odd so that a box has a centre pixel. For sigma 4 the ideal is 8.06, so lower
    // is 7 and upper 9; m rounds 1.5 to 2, giving radii 3, 3 and 4.
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) /
                                (-4.0 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i) radii[static_cast<std::size_t>(i)] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along a line of `count` pixels `stride` apart, outside reading as clear.
void boxLine(std::uint32_t* pixels, int count, int stride, int radius, std::vector<std::uint32_t>& scratch) {
    scratch.resize(static_cast<std::size_t>(count));
    // The copy keeps the input readable while the line is overwritten.
    for (int i = 0; i < count; ++i) scratch[static_cast<std::size_t>(i)] = pixels[static_cast<std::ptrdiff_t>(i) * stride];
    const int width = 2 * radius + 1;
    std::array<std::int64_t, 4> sum{};
    auto add = [&](int index, int sign) {
        if (index < 0 || index >= count) return;
        const std::uint32_t p = scratch[static_cast<std::size_t>(index)];
        for (int c = 0; c < 4; ++c) sum[static_cast<std::size_t>(c)] += sign * static_cast<std::int64_t>((p >> (8 * c)) & 0xff);
    };
    for (int i = -radius; i <= radius; ++i) add(i, 1);
    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        // Dividing by the full width even at the ends is what fades them: 90, 90, 90 with radius 1
        // becomes 60, 90, 60. Adding width / 2 rounds to the nearest value.
        for (int c = 0; c < 4; ++c)
            out |= static_cast<std::uint32_t>((sum[static_cast<std::size_t>(c)] + width / 2) / width) << (8 * c);
        pixels[static_cast<std::ptrdiff_t>(i) * stride] = out;
        // Slides the window on by one pixel, so the cost per pixel does not grow with the radius.
        add(i + radius + 1, 1);
        add(i - radius, -1);
    }
}

}  // namespace

void apply(QImage& image, double sigma) {
    // Written this way round so that NaN also returns early.
    if (!(sigma > 0.2) || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<std::uint32_t*>(image.bits());
    std::vector<std::uint32_t> scratch;
    for (int radius : boxRadii(sigma)) {
        // A small sigma such as 0.3 yields radius 0, a pass that would change nothing.
        if (radius <= 0) continue;
        for (int y = 0; y < h; ++y) boxLine(bits + static_cast<std::ptrdiff_t>(y) * stride, w, 1, radius, scratch);
        for (int x = 0; x < w; ++x) boxLine(bits + x, h, stride, radius, scratch);
    }
}

}  // namespace tesselwick::GaussianBlur
