#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Layers/private/PixelRows.h"

namespace tesselwick::testing {
namespace {

// A row of premultiplied pixels: clear, opaque and translucent ones of every alpha.
QImage row(int width, std::uint32_t seed) {
    QImage image(width, 1, QImage::Format_ARGB32_Premultiplied);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.scanLine(0));
    for (int x = 0; x < width; ++x) {
        seed = seed * 1664525u + 1013904223u;
        std::uint32_t kind = (seed >> 28) % 4;
        std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (seed >> 8) & 0xff;
        auto channel = [&](int shift) { return a == 0 ? 0u : ((seed >> shift) & 0xff) % (a + 1); };
        pixels[x] = (a << 24) | (channel(1) << 16) | (channel(9) << 8) | channel(17);
    }
    if (width > 16)  // a run of eight clear pixels, skipped whole
        for (int x = 8; x < 16; ++x) pixels[x] = 0;
    if (width > 24)  // and of eight opaque ones, stored whole
        for (int x = 16; x < 24; ++x) pixels[x] |= 0xff000000u;
    return image;
}

// Laid over rows of every length around the eight-pixel steps, at every fade,
// by vectors and by plain arithmetic: the pixels a painter's blit gives.
TEST(PixelRowsTests, BlendLikeThePainterAtEveryFade) {
    for (int width : {1, 7, 8, 9, 16, 23, 64, 101})
        for (int step = 1; step <= 64; ++step) {
            double opacity = step / 64.0;
            int whole = static_cast<int>(opacity * 256);
            std::uint32_t alpha = whole >= 256 ? 255 : (whole * 255) >> 8;
            QImage onto = row(width, 1000u + width), part = row(width, 77u * step + width);
            QImage painted = onto.copy(), vectors = onto.copy(), plain = onto.copy();
            {
                QPainter painter(&painted);
                painter.setOpacity(opacity);
                painter.drawImage(QPoint(0, 0), part);
            }
            const auto* from = reinterpret_cast<const std::uint32_t*>(part.constScanLine(0));
            PixelRows::sourceOverFaded(reinterpret_cast<std::uint32_t*>(vectors.scanLine(0)), from, width, alpha);
            PixelRows::sourceOverFadedPlain(reinterpret_cast<std::uint32_t*>(plain.scanLine(0)), from, width, alpha);
            EXPECT_EQ(vectors, painted) << width << " pixels at " << step << "/64";
            EXPECT_EQ(plain, painted) << width << " pixels at " << step << "/64, plainly";
            if (step == 64) {
                QImage opaque = onto.copy();
                PixelRows::sourceOver(reinterpret_cast<std::uint32_t*>(opaque.scanLine(0)), from, width);
                EXPECT_EQ(opaque, painted) << width << " pixels unfaded";
            }
        }
}

}  // namespace
}  // namespace tesselwick::testing
