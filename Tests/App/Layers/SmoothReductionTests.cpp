/*
 * Holds SmoothReduction to QImage's own smooth scaling. Seeded noise is the source; prepare takes
 * the source and the target size and must accept them before row or window hands out pixels, which
 * are compared exactly, with no tolerance. A second test asks prepare alone about sizes and
 * formats it must refuse.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "Layers/private/SmoothReduction.h"

namespace tesselwick::testing {
namespace {

// Premultiplied pixels of every alpha, opaque and clear ones among them.
QImage noise(QSize size, std::uint32_t seed) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, so a seed gives the same picture on every run
            // and a failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            std::uint32_t a = (seed >> 24) % 5 == 0 ? 255 : (seed >> 24) % 5 == 1 ? 0 : (seed >> 16) & 0xff;
            // The remainder by a + 1 keeps a channel within 0 to a, as premultiplied pixels
            // require: with a = 100, a byte of 250 becomes 250 % 101 = 48.
            auto channel = [&](int shift) { return a == 0 ? 0u : ((seed >> shift) & 0xff) % (a + 1); };
            image.setPixel(x, y, (a << 24) | (channel(0) << 16) | (channel(5) << 8) | channel(11));
        }
    return image;
}

// Every reduction of several source sizes, odd and even, square and not,
// against QImage's own smooth scale, pixel for pixel; and any window of it;
// with vector arithmetic and without.
class SmoothReductionTests : public ::testing::TestWithParam<bool> {};

TEST_P(SmoothReductionTests, ReducesAsQtsSmoothScaleDoes) {
    const QSize sources[] = {{64, 64}, {32, 32}, {37, 23}, {64, 41}, {7, 5}, {100, 3}};
    int checked = 0;
    for (const QSize& from : sources) {
        QImage source = noise(from, static_cast<std::uint32_t>(from.width() * 131 + from.height()));
        for (int h = 1; h <= from.height(); ++h)
            for (int w = 1; w <= from.width(); ++w) {
                if (QSize(w, h) == from) continue;  // QImage hands back the image itself
                // The conversion fixes the layout, so that the scan lines below can be read as
                // 32-bit premultiplied pixels.
                QImage expected = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                SmoothReduction reduction(GetParam());
                ASSERT_TRUE(reduction.prepare(source, QSize(w, h))) << from.width() << "x" << from.height();
                std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
                for (int y = 0; y < h; ++y) {
                    reduction.row(y, 0, w, row.data());
                    const auto* want = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(row[static_cast<std::size_t>(x)], want[x])
                            << from.width() << "x" << from.height() << " to " << w << "x" << h << " at " << x << ", "
                            << y;
                }
                if (w > 4 && h > 3) {  // a window within the image
                    // Bounds are half-open: columns 2 to w - 2 and rows 1 to h - 2, packed without
                    // gaps as the stride equals the width. At 5x4 that is 2x2 pixels, and pixel
                    // (3, 2) lands at 1 * 2 + 1 = 3, the last index.
                    std::vector<std::uint32_t> window(static_cast<std::size_t>((w - 3) * (h - 2)));
                    reduction.window(2, w - 1, 1, h - 1, window.data(), w - 3);
                    for (int y = 1; y < h - 1; ++y) {
                        const auto* want = reinterpret_cast<const std::uint32_t*>(expected.constScanLine(y));
                        for (int x = 2; x < w - 1; ++x)
                            ASSERT_EQ(window[static_cast<std::size_t>((y - 1) * (w - 3) + x - 2)], want[x]);
                    }
                }
                ++checked;
            }
    }
    // Guards against loops that compare too little: the sources give 8930 targets, less the six
    // equal to their source, so 8924 are checked in each mode.
    EXPECT_GT(checked, 7000);
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, SmoothReductionTests, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vectors" : "Plain"; });

// What it does not make as Qt does, it declines.
TEST(SmoothReductionLimits, DeclinesWhatItDoesNotReduce) {
    SmoothReduction reduction;
    QImage source = noise({20, 10}, 7);
    EXPECT_FALSE(reduction.prepare(source, {21, 10})) << "wider";
    EXPECT_FALSE(reduction.prepare(source, {10, 11})) << "taller";
    EXPECT_FALSE(reduction.prepare(source, {0, 5})) << "empty";
    EXPECT_FALSE(reduction.prepare(source.convertToFormat(QImage::Format_ARGB32), {10, 5})) << "not premultiplied";
    EXPECT_FALSE(reduction.prepare(QImage(), {10, 5})) << "null";
    // The size refused above for its format passes once the source is premultiplied, and the
    // refusals before it leave the object usable.
    EXPECT_TRUE(reduction.prepare(source, {10, 5}));
}

}  // namespace
}  // namespace tesselwick::testing
