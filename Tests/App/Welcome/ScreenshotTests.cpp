/*
 * Renders the welcome views at two pixels per point, saves the images and checks them by counting
 * colours or comparing pixels. The view tests open the window, advance the loop to a chosen moment
 * and shoot the board view, while the intro test paints timeline frames into its own image without
 * a window. Rects are in the board view's points, so they are doubled wherever image pixels are
 * read directly; colourCount does that itself.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "Views/ZoomControl.h"
#include "Welcome/AppIconImage.h"
#include "Welcome/BlurRevealText.h"
#include "Welcome/EmptyBoardIllustration.h"
#include "Welcome/GuideCardFace.h"
#include "Welcome/PillButton.h"
#include "Welcome/IntroOverlay.h"
#include "WelcomeFixture.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {
namespace {

class WelcomeScreenshotTest : public WelcomeFixture {
public:
    // The tests that loop over both looks end in dark, so the light one is put back for whatever
    // runs next.
    ~WelcomeScreenshotTest() override { useAppearance(false); }

    // The bottom-right corner of the board view, where the card and glow live.
    QRect corner() const {
        const QRect area = window->boardView()->rect();
        return QRect(area.right() - 420, area.bottom() - 320, 420, 320);
    }
    QRect cardArea() { return rectIn(guideCard()->face(), &boardView()); }

    // The corner above the zoom control looks the same with the card and its backdrop taken away.
    bool cornerWithoutCard(const QImage& shot) {
        // Renders the view again with the card moved far outside it and compares the two corners.
        // Moving the card sends it no hide or show event, and it goes back before the return so
        // that later steps find it in place.
        GuideCard* card = guideCard();
        const QRect zoom = rectIn(boardView().zoomControl(), &boardView());
        // The strip is 130 tall and starts 140 above the zoom control, so it ends 10 above it and
        // the control itself is not compared.
        const QRect above(zoom.right() - 340, zoom.top() - 140, 340, 130);
        const QPoint place = card->pos();
        card->move(-5000, -5000);
        // Images of different formats never compare equal, so format, scale and background here
        // have to match what shoot() produces.
        QImage bare(boardView().size() * 2, QImage::Format_ARGB32_Premultiplied);
        bare.setDevicePixelRatio(2);
        bare.fill(boardView().palette().color(QPalette::Window));
        boardView().render(&bare);
        card->move(place);
        return shot.copy(QRect(above.topLeft() * 2, above.size() * 2)) == bare.copy(QRect(above.topLeft() * 2, above.size() * 2));
    }
};

TEST_F(WelcomeScreenshotTest, EmptyBoardDuringAndAfterItsEntrance) {
    for (bool dark : {false, true}) {
        useAppearance(dark);
        const QString look = dark ? "-dark" : "-light";
        openWelcomeWindow();
        // Halfway in, only the illustration is checked; the sentence and button wait for the
        // settled shot 3 s later.
        loop->advance(0.5);
        QImage during = shoot(boardView(), "empty-board-entering" + look);
        EmptyBoardView* view = emptyBoard();
        const QRect illustration = rectIn(view->illustration(), &boardView());
        EXPECT_GT(colourCount(during, illustration), 12);
        loop->advance(3);
        QImage after = shoot(boardView(), "empty-board" + look);
        EXPECT_GT(colourCount(after, rectIn(view->sentence(), &boardView())), 12);
        EXPECT_GT(colourCount(after, rectIn(view->addButton(), &boardView())), 12);
    }
}

TEST_F(WelcomeScreenshotTest, EachGuideCardTheFinaleAndTheCorner) {
    openBoardOfFiles();
    guide->restart(nullptr);
    openWelcomeWindow(QSize(1280 + 200, 800 + 60));
    // The window is bigger than the board view; the board view is what is shot.
    loop->advance(0.3);
    QImage waiting = shoot(boardView(), "guide-corner-waiting");
    // At 0.3 s the card has not come in yet, so the corner must equal the bare render.
    EXPECT_TRUE(cornerWithoutCard(waiting)) << "waiting";
    loop->advance(2);
    processEvents();
    // One name for each step, in the order of kAllGuideSteps. A new step needs a name here too, or
    // names[index++] reads past the end.
    const char* names[] = {"guide-card-add-folder", "guide-card-arrange", "guide-card-convert", "guide-card-shelf",
                           "guide-card-search"};
    int index = 0;
    for (GuideStep step : kAllGuideSteps) {
        // Marks every step before this one as done, so the card moves to this step: for the third,
        // the first two are completed.
        WelcomeGuide record;
        for (GuideStep earlier : kAllGuideSteps)
            if (earlier < step) record.completed.insert(earlier);
        guide->guide.set(record);
        loop->advance(1.5);
        processEvents();
        QImage image = shoot(boardView(), names[index++]);
        EXPECT_GT(colourCount(image, cardArea()), 12) << names[index - 1];
    }
    // The last round left only search open, so recording it completes the guide and brings the
    // finale.
    guide->record(GuideStep::search);
    loop->advance(1);
    processEvents();
    EXPECT_GT(colourCount(shoot(boardView(), "guide-card-finale"), cardArea()), 12);
    loop->advance(3);
    processEvents();
    QImage over = shoot(boardView(), "guide-corner-over");
    EXPECT_TRUE(cornerWithoutCard(over)) << "over";
}

TEST_F(WelcomeScreenshotTest, GlowLightAndDark) {
    for (bool dark : {false, true}) {
        useAppearance(dark);
        addBoard(dark ? "Dark" : "Light", dark ? 3 : 2);
        openWelcomeWindow();
        addNote(app());
        processEvents();
        loop->advance(3);
        QImage image = shoot(boardView(), dark ? "guide-glow-dark" : "guide-glow-light");
        // The glow tints the corner away from the card.
        const QRect area = boardView().rect();
        // Both pixels lie on one row, 3 points above the bottom: one 30 in from the right, the
        // other 40 from the left. Comparing within one image needs no fixed colour for either
        // look.
        const QColor tint = image.pixelColor((area.right() - 30) * 2, (area.bottom() - 3) * 2);
        const QColor plain = image.pixelColor(40 * 2, (area.bottom() - 3) * 2);
        EXPECT_NE(tint, plain) << (dark ? "dark" : "light");
    }
}

TEST_F(WelcomeScreenshotTest, ThreeIntroFrames) {
    QApplication::setWindowIcon(QIcon(QString::fromStdString(tesselwick::testing::besideThisProgram(TESSELWICK_SOURCE_DIR "/App/TesselwickApp/Desktop/org.tesselwick.Tesselwick.svg"))));
    auto frames = std::make_shared<ManualLoop>(Date{0});
    const QRectF window(80, 80, 1000, 700);
    IntroTimeline timeline(frames, Rect(80, 80, 1000, 700), nullptr, nullptr);
    const QPixmap logo = AppIconImage::current().pixmap(QSize(76, 76), 2);
    const QColor disc = QApplication::palette().color(QPalette::Window);
    const std::pair<double, const char*> moments[] = {{0.9, "intro-logo"}, {1.4, "intro-corner"}, {1.9, "intro-widening"}};
    for (auto [time, name] : moments) {
        // The size is the 1000 × 700 window with 80 on each side, as the overlay has it. The flat
        // fill plays the desktop behind, and the disc check below looks for a pixel that differs
        // from it.
        QImage image(QSize(1160, 860) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(QColor(60, 70, 90));
        QPainter painter(&image);
        IntroOverlay::paintFrame(painter, timeline.state(time), window, disc, logo);
        // Painting has to end before the image is saved and its pixels are read.
        painter.end();
        keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
        const auto state = timeline.state(time);
        // Half a radius right of the centre is inside the disc at any size: with a radius of 58
        // that is 29 points, or 58 pixels.
        const QColor centre = image.pixelColor(static_cast<int>((state.center.x + state.radius / 2) * 2),
                                               static_cast<int>(state.center.y * 2));
        EXPECT_NE(centre, QColor(60, 70, 90)) << name << ": the disc is drawn";
        EXPECT_GT(colourCount(image), 12) << name;
    }
}

}  // namespace
}  // namespace tesselwick::testing
