/*
 * Takes pictures of the wheel over a single file and over a group, and of the colour menu, and
 * checks a few of their pixels. One test walks through them in order on a single board: formats,
 * tools, group wheel, then the menu opened from it. Each drag has to be released before the next
 * begins, and thumbnails are answered before the first wheel opens so that its centre can show the
 * card's picture.
 */
#include <QDir>
#include <QPainter>

#include "BallsFixture.h"
#include "WheelFixture.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {

namespace {

// The widget at scale 2 over a light board colour, saved as screenshots/wheel/<name>.png.
QImage shoot(QWidget& widget, const char* name, QColor under = QColor(236, 236, 238)) {
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so `under`
    // shows wherever nothing is painted.
    QImage image = renderAt2x(widget, under, {}, QWidget::DrawChildren);
    keepScreenshot(image, TESSELWICK_WHEEL_SCREENSHOTS_DIR, name);
    return image;
}

QColor at2x(const QImage& image, QPointF point) {
    return image.pixelColor(static_cast<int>(point.x() * 2), static_cast<int>(point.y() * 2));
}

}  // namespace

using WheelScreenshots = WheelFixture;

TEST_F(WheelScreenshots, FileAndGroupWheels) {
    // Without motion the wheel is opaque as soon as it opens, so no picture catches it half faded.
    canvasWorkspace = std::make_shared<MotionlessWorkspace>();
    openWithShelf({card(1, kJPEG, Rect(0, 0, 200, 214)), region(10, Rect(0, 300, 700, 300)),
                   card(2, kJPEG, Rect(20, 350, 200, 214), id(10)), card(3, kPNG, Rect(240, 350, 200, 214), id(10)),
                   card(4, kText, Rect(460, 350, 200, 214), id(10))});
    viewSettings().setMediaEngineAvailable([] { return true; });
    answerThumbnails();

    shiftDrag({id(1)}, {100, 100});
    ASSERT_NE(wheel(), nullptr);
    QImage formats = shoot(*wheel(), "file-formats");
    EXPECT_EQ(formats.size(), QSize(720, 764));
    // The centre thumbnail is the card's picture (the red JPEG), not the disc.
    const QColor centre = at2x(formats, {180, 170});
    // The JPEG was filled with (200, 40, 40). Lossy compression can shift the channels slightly,
    // hence the tolerance.
    EXPECT_NEAR(centre.red(), 200, 8);
    EXPECT_NEAR(centre.green(), 40, 8);
    EXPECT_NEAR(centre.blue(), 40, 8);
    key(Qt::Key_Alt, true, Qt::ShiftModifier | Qt::AltModifier);
    shoot(*wheel(), "file-tools");
    moveView(onDial({180, 180}), Qt::ShiftModifier);
    releaseView(pointer);

    shiftDrag({id(10)}, {600, 500});
    ASSERT_NE(wheel(), nullptr);
    const int count = static_cast<int>(wheel()->dial->items.size());
    moveView(onDial(segmentMiddle(0, count)), Qt::ShiftModifier);
    ASSERT_EQ(wheel()->dial->hovered, 0);
    EXPECT_EQ(wheel()->dial->caption(), "Quick Preview · 3 files");
    QImage group = shoot(*wheel(), "group");
    // Mid-ring, beside the label: the hovered segment is the highlight, the next is not.
    const double half = M_PI / count;
    // With 6 segments `half` is 30°, so the two points lie at -72° and -12°, one whole segment
    // apart.
    const QPointF hovered(180 + 150 * std::cos(-M_PI / 2 + half * 0.6), 180 + 150 * std::sin(-M_PI / 2 + half * 0.6));
    const QPointF plain(180 + 150 * std::cos(-M_PI / 2 + 2 * half + half * 0.6),
                        180 + 150 * std::sin(-M_PI / 2 + 2 * half + half * 0.6));
    EXPECT_TRUE(isHighlight(at2x(group, hovered)));
    EXPECT_FALSE(isHighlight(at2x(group, plain)));
    const QImage preview = wheel()->dial->thumbnail;
    ASSERT_FALSE(preview.isNull());
    const QString folder = QString::fromStdString(tesselwick::testing::besideThisProgram(TESSELWICK_WHEEL_SCREENSHOTS_DIR));
    // QImage::save does not create missing folders.
    QDir().mkpath(folder);
    preview.save(folder + "/group-preview.png");

    moveView(onDial(segmentMiddle(2, count)), Qt::ShiftModifier);
    ASSERT_EQ(wheel()->dial->items[2].title, "Color");
    // Letting go on "Color" brings up a menu, which is looked for once the loop's pending work has
    // run.
    releaseView(pointer);
    loop->runPending();
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    menu->adjustSize();
    shoot(*menu, "colour-menu", menu->palette().color(QPalette::Window));
    menu->close();
}

}  // namespace tesselwick::testing
