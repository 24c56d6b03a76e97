/*
 * Compares two ways of getting a layer part's pixels: painting it at the full size, and painting a
 * small model that is then stretched. The path under test runs from reach, which gives nothing for
 * a part that cannot be stretched, through modelSize and a model painted at that size, to a
 * StretchedPart that hands out rows. One helper paints both pictures, so a difference comes from
 * the stretching.
 */
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "LayerTestSupport.h"
#include "Layers/LayerPainting.h"
#include "Layers/private/StretchedPart.h"

namespace tesselwick::testing {
namespace {

// A part painted as a rasterized layer's parts are: onto clear pixels, the
// bounds filling `size` at the scale. `mask`: the outline filled without
// antialiasing, as a clip cuts.
QImage paintPart(LayerState part, QSize size, double sx, double sy, bool mask) {
    // Dividing by the scale makes the bounds fill the image exactly: 240 pixels across at scale 2
    // give a width of 120. The part is taken by value, so the caller's bounds stay as they were.
    part.bounds = Rect(0, 0, size.width() / sx, size.height() / sy);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QTransform toImage(sx, 0, 0, sy, 0, 0);
    // QPainter starts with antialiasing off, so nothing has to be set for hard edges.
    if (mask) {
        painter.fillPath(toImage.map(LayerPainting::outline(part)), Qt::black);
        return image;
    }
    LayerPainting::paintBackground(painter, part, toImage, toImage);
    LayerPainting::paintBorder(painter, part, toImage);
    return image;
}

// Compares two pixels byte by byte and keeps the largest gap. The casts to int come before the
// subtraction because unsigned values would wrap: 0x10 against 0x12 gives 2.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return worst;
}

// Stretched from its model, a part matches the part painted at every larger
// size: square or rounded, some corners only, borders of fractional pixels,
// scales that differ across and down, and the model's own size.
TEST(StretchedPartTests, APartStretchedFromItsModelMatchesItPaintedAtTheSize) {
    struct Look {
        const char* name;
        double corner;
        unsigned corners;
        double border;
        LayerColor fill;
        double sx, sy;
        bool mask;
    };
    const LayerColor white = LayerColor::rgb(1, 1, 1, 0.9), clear = LayerColor::clear();
    const Look looks[] = {
        {"a flying card's border", 6, allCorners, 2, clear, 2, 2, false},
        {"a flying card's outline", 6, allCorners, 0, LayerColor::rgb(0, 0, 0), 2, 2, true},
        {"a rounded fill and border at a zoom", 18, allCorners, 1.5, LayerColor::rgb(0.9, 0.92, 0.96), 1.37, 1.37, false},
        {"a square border of a fractional width", 0, allCorners, 1.3, clear, 1.5, 1.5, false},
        {"two corners rounded", 8, minXMinYCorner | maxXMaxYCorner, 2, LayerColor::rgb(0.2, 0.4, 0.8, 0.5), 2, 2,
         false},
        {"a scale that differs across and down", 5, allCorners, 1, LayerColor::rgb(0.5, 0.1, 0.1), 2, 1.25, false},
        {"a plain fill", 0, allCorners, 0, LayerColor::rgb(0.3, 0.6, 0.3), 3, 3, false},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        LayerState part;
        part.cornerRadius = look.corner;
        part.maskedCorners = look.corners;
        part.borderWidth = look.border;
        part.borderColor = white;
        part.backgroundColor = look.fill;
        // The reach is worked out from the look and the scale, before any size is chosen, so one
        // model serves every size below.
        const std::optional<QPoint> reach = StretchedPart::reach(part, look.sx, look.sy);
        ASSERT_TRUE(reach);
        const QSize modelSize = StretchedPart::modelSize(*reach);
        const QImage model = paintPart(part, modelSize, look.sx, look.sy, look.mask);
        // Starts at the model's own size, then grows in one direction at a time, by one column and
        // by three rows, before trying sizes further off.
        for (QSize size : {modelSize, modelSize + QSize(1, 0), modelSize + QSize(0, 3), QSize(113, 83),
                           QSize(240, modelSize.height() + 17)}) {
            SCOPED_TRACE(::testing::Message() << size.width() << " × " << size.height());
            const QImage painted = paintPart(part, size, look.sx, look.sy, look.mask);
            StretchedPart stretched(model, *reach, size);
            int worst = 0;
            for (int y = 0; y < size.height(); ++y) {
                const std::uint32_t* row = stretched.row(y);
                const auto* expected = reinterpret_cast<const std::uint32_t*>(painted.constScanLine(y));
                for (int x = 0; x < size.width(); ++x) worst = std::max(worst, channelDifference(row[x], expected[x]));
            }
            // A channel may be off by one step of 255. The worst gap of the whole picture is kept,
            // so a size reports once and not per pixel.
            EXPECT_LE(worst, 1);
        }
    }
}

TEST(StretchedPartTests, PicturesShadowsAndHugeCornersAreNotStretched) {
    LayerState picture;
    picture.contents = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(StretchedPart::reach(picture, 2, 2));
    LayerState shadowed;
    // A fill is no ground for refusal, as the filled looks above show; that leaves the shadow.
    shadowed.backgroundColor = LayerColor::rgb(1, 0, 0);
    shadowed.shadowOpacity = 0.5;
    EXPECT_FALSE(StretchedPart::reach(shadowed, 2, 2));
    LayerState huge;
    huge.cornerRadius = 1e6;
    EXPECT_FALSE(StretchedPart::reach(huge, 2, 2));
    // Back to a radius that the test above stretches at scale 2, so that the scale that is not a
    // number is what must be refused.
    huge.cornerRadius = 6;
    EXPECT_FALSE(StretchedPart::reach(huge, std::numeric_limits<double>::quiet_NaN(), 2));
}

}  // namespace
}  // namespace tesselwick::testing
