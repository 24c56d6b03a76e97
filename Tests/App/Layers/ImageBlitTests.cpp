/*
 * Draws generated images once through ImageBlit::draw and once through QPainter::drawImage, each
 * onto an identical background, and requires the two results to be equal. The painter's result is
 * the reference, so no expected pixels are stored. One test runs a table of painter states on
 * plain images; the other goes through a widget's paint event, where an offset and a region apply.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <functional>

#include "Layers/private/ImageBlit.h"

namespace tesselwick::testing {
namespace {

// Opaque runs long enough to stream, transparent runs, and translucent pixels
// of every alpha among them.
QImage sprite(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int band = (x / 37 + y / 23) % 4;
            // Bands 3 and 0 are both opaque and adjoin, which makes the long runs: in the top rows
            // x 111 to 184 is a single run of 74 pixels.
            int alpha = band == 0 ? 255 : band == 1 ? 0 : band == 2 ? (x * 7 + y * 3) % 256 : 255;
            QColor c = QColor::fromHsv((x * 5 + y) % 360, 200, 230, alpha);
            // setPixel stores the value unchanged in this format, so the colour has to be
            // premultiplied here.
            image.setPixel(x, y, qPremultiply(c.rgba()));
        }
    }
    return image;
}

// A background that shows how each pixel was blended.
QImage backdrop(QSize size, QImage::Format format) {
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x + y) % 256));
    return image;
}

// The cases fill this by position, so one that sets a late member has to spell out those before
// it.
struct BlitCase {
    const char* name;
    QPoint at;
    QSize size = {300, 200};
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    // Run on both painters just before they draw, so the two differ only in the drawing call.
    std::function<void(QPainter&)> setUp = [](QPainter&) {};
    double targetRatio = 1;
};

// Each case drawn by hand where it may be and by the painter: the same pixels.
TEST(ImageBlitTests, DrawsWhatThePainterDrawsInEveryState) {
    const BlitCase cases[] = {
        {"at the origin", {0, 0}},
        {"between cache lines", {17, 33}},
        {"past the top left", {-50, -21}},
        {"past the bottom right", {500, 400}},
        {"wholly outside", {700, 10}},
        {"a whole-pixel translation", {5, 6}, {300, 200}, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.translate(7, -3); }},
        {"a translation between pixels", {5, 6}, {300, 200}, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.translate(0.5, 0.25); }},
        {"a scale", {5, 6}, {300, 200}, QImage::Format_ARGB32_Premultiplied, [](QPainter& p) { p.scale(2, 2); }},
        {"half opacity", {5, 6}, {300, 200}, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setOpacity(0.5); }},
        {"a clip", {5, 6}, {300, 200}, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setClipRect(QRect(40, 30, 100, 90)); }},
        {"another composition", {5, 6}, {300, 200}, QImage::Format_ARGB32_Premultiplied,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Source); }},
        {"an opaque target", {9, 2}, {300, 200}, QImage::Format_RGB32},
        {"a small image", {9, 2}, {40, 30}},
        {"a target of two pixels a point", {9, 2}, {300, 200}, QImage::Format_ARGB32_Premultiplied,
         [](QPainter&) {}, 2},
    };
    const QImage image = sprite({300, 200});
    for (const BlitCase& c : cases) {
        // Cuts from the top left corner: the 40 by 30 case still holds opaque, clear and
        // translucent pixels, as bands change at x 37 and y 23.
        QImage source = image.copy(QRect(QPoint(0, 0), c.size));
        QImage byHand = backdrop({640, 480}, c.format);
        byHand.setDevicePixelRatio(c.targetRatio);
        // Copied before anything is painted; the copy keeps the pixel ratio too.
        QImage byPainter = byHand.copy();
        {
            QPainter p(&byHand);
            c.setUp(p);
            ImageBlit::draw(p, c.at, source);
        }
        {
            QPainter p(&byPainter);
            c.setUp(p);
            p.drawImage(c.at, source);
        }
        EXPECT_EQ(byHand, byPainter) << c.name;
    }
}

// Paints one image with the blit or with the painter.
class SpriteWidget : public QWidget {
public:
    SpriteWidget(QWidget* parent, QImage image, bool byHand) : QWidget(parent), image_(image), byHand_(byHand) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (byHand_)
            ImageBlit::draw(p, QPoint(3, 4), image_);
        else
            p.drawImage(QPoint(3, 4), image_);
    }

private:
    QImage image_;
    bool byHand_;
};

// A widget paints into an image through an offset and a region to repaint.
TEST(ImageBlitTests, KeepsToAWidgetsPlaceAndRegion) {
    const QImage image = sprite({180, 150});
    // In the parent the image spans x 14 to 193, so the gap between the rectangles, x 120 to 129,
    // crosses it and must keep the backdrop.
    QRegion region = QRegion(0, 0, 120, 100) + QRegion(130, 50, 60, 70);
    QImage results[2];
    for (bool byHand : {true, false}) {
        QWidget parent;
        parent.resize(240, 200);
        // Owned by the parent, and made before show(), as a child added to a visible parent stays
        // hidden.
        auto* child = new SpriteWidget(&parent, image, byHand);
        child->setGeometry(11, 13, 200, 170);
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.show();
        QImage target = backdrop({300, 260}, QImage::Format_ARGB32_Premultiplied);
        // The image's corner lands at (5 + 11 + 3, 6 + 13 + 4) = (19, 23) in the target.
        parent.render(&target, QPoint(5, 6), region, QWidget::DrawChildren);
        results[byHand ? 0 : 1] = target;
    }
    // Without this, two untouched targets would pass as equal.
    EXPECT_NE(results[1], backdrop({300, 260}, QImage::Format_ARGB32_Premultiplied));  // it painted
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace tesselwick::testing
