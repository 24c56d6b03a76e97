/*
 * Checks the sliding panel as its controller drives it: docking, the slide and fade in both
 * directions, turning back midway and the painted result. SetUp has the controller build the panel
 * through makeWindow and keeps a plain pointer to it for inspection. Tests call show or hide on
 * the controller, advance the virtual clock and compare the panel's offset and opacity with timing
 * curves evaluated at the elapsed time. Nothing moves until the clock is advanced, so values read
 * right after a call are the animation's start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "App/Shelf/Model/ShelfFakes.h"
#include "Layers/TimingFunction.h"
#include "Shelf/ShelfPanel.h"
#include "Support/Screenshots.h"

namespace tesselwick {
namespace {

// The real panel driven by a controller on a virtual clock, over one faked
// 1440 × 900 screen.
class ShelfPanelTest : public ::testing::Test, protected testing::ShelfFixture {
protected:
    // Not owned here: the window is handed to the controller as a unique pointer, so this one is
    // valid only while that window lives.
    ShelfPanel* panel = nullptr;
    std::shared_ptr<ShelfController> shelf;

    void SetUp() override {
        auto services = this->services();
        services.makeWindow = [this](ShelfController&) {
            auto made = std::make_unique<ShelfPanel>(loop);
            panel = made.get();
            return made;
        };
        shelf = ShelfController::make(services);
        // The pointer rests on the right edge of the 1440 wide screen, at half its height.
        screens->pointerAt = {1439, 450};
        shelf->installStatusItem();
    }

    // The presented values are exact for the clock's time. The content sits on whole pixels, so it
    // may be off by up to half of one, and the window opacity is compared more loosely.
    void expectAt(double offset, double alpha) {
        EXPECT_NEAR(panel->presentedOffset(), offset, 1e-6);
        EXPECT_NEAR(panel->presentedAlpha(), alpha, 1e-6);
        // The widgets follow at the next frame tick.
        EXPECT_NEAR(panel->content()->x(), offset, 0.5 + 1e-6);
        EXPECT_NEAR(panel->windowOpacity(), alpha, 0.01);
    }
    static double eased(float x1, float y1, float x2, float y2, double fraction) {
        return TimingFunction(x1, y1, x2, y2).evaluate(fraction);
    }
    static double easeInOut(double fraction) {
        return TimingFunction::named(TimingFunction::Name::easeInEaseOut)->evaluate(fraction);
    }
};

TEST_F(ShelfPanelTest, AFramelessToolWindowOnTopThatShowsWithoutActivating) {
    Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    // Keeps the panel from counting as a window whose closing decides whether the application
    // quits.
    EXPECT_FALSE(panel->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(panel->isVisible()) << "made at launch, shown only on demand";
}

// Steps of whole frames (and a microsecond), so the widgets have just been
// updated when read.
TEST_F(ShelfPanelTest, ShowingDocksAndSlidesInThenHidingSlidesOutAndOrdersOut) {
    constexpr double kFrame = 1.0 / 60;
    constexpr double kJustAfter = 1e-6;
    double start = loop->now();
    shelf->show(false);
    EXPECT_TRUE(panel->isVisible());
    // The panel is 272 wide and stops 6 short of the right edge, so x is 1162. From 300 to 600 it
    // is centred on 450.
    EXPECT_EQ(panel->geometry(), QRect(1440 - 272 - 6, 300, 272, 300));
    expectAt(36, 0);

    loop->advance(6 * kFrame + kJustAfter);
    double elapsed = loop->now() - start;
    // Slide and fade run for different times. After six frames, 0.1 s, the slide is at 0.1 / 0.24,
    // about 0.42 of its time, and the fade is half way.
    expectAt(36 * (1 - eased(0.2f, 0.9f, 0.25f, 1.0f, elapsed / 0.24)), easeInOut(elapsed / 0.2));
    // Fifteen frames make 0.25 s, just past the longer of the two, the slide's 0.24 s.
    loop->advance(9 * kFrame + kJustAfter);
    expectAt(0, 1);

    start = loop->now();
    shelf->hide();
    EXPECT_TRUE(panel->isVisible());
    expectAt(0, 1);
    loop->advance(5 * kFrame + kJustAfter);
    elapsed = loop->now() - start;
    expectAt(36 * eased(0.4f, 0.0f, 1.0f, 1.0f, elapsed / 0.16), 1 - easeInOut(elapsed / 0.16));
    loop->advance(5 * kFrame + kJustAfter);
    EXPECT_FALSE(panel->isVisible()) << "ordered out when the fade completes";
    // Once ordered out, the offset is back at 0 and not left at the 36 it slid to.
    expectAt(0, 0);
}

TEST_F(ShelfPanelTest, AShowDuringAHideTurnsBackFromWhereThePanelIs) {
    shelf->show(false);
    loop->advance(1);
    shelf->hide();
    // Half of the 0.16 s hide. The check that the panel has moved more than a pixel keeps the
    // comparison below from passing on a panel still at rest.
    loop->advance(0.08);
    double reached = panel->presentedOffset();
    ASSERT_GT(reached, 1);
    shelf->show(false);
    EXPECT_NEAR(panel->presentedOffset(), reached, 1e-6);
    loop->advance(1);
    EXPECT_TRUE(panel->isVisible());
    expectAt(0, 1);
}

TEST_F(ShelfPanelTest, ReduceMotionShowsAndHidesAtOnce) {
    // Set after the controller exists, so the setting has to be read when showing. The clock never
    // advances in this test, so both end states must be there at once.
    accessibility->reduced = true;
    shelf->show(false);
    expectAt(0, 1);
    shelf->hide();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ShelfPanelTest, ScreenshotHasTransparentCornersAndTheBackgroundInside) {
    panel->setFrame(Rect(0, 0, 272, 480));
    // Twice the size in pixels with a device ratio of 2, so the 272 by 480 panel fills 544 by 960.
    // Pixel positions below count in the doubled size: (272, 480) is the centre.
    QImage image(panel->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new image has undefined contents, so without this the corners could hold anything.
    image.fill(Qt::transparent);
    panel->render(&image);
    ASSERT_TRUE(testing::keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, "panel"));
    EXPECT_EQ(image.size(), QSize(544, 960));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "rounded corner";
    EXPECT_EQ(qAlpha(image.pixel(542, 958)), 0);
    QColor middle = image.pixelColor(272, 480);
    QColor window = panel->palette().color(QPalette::Window);
    EXPECT_GT(middle.alpha(), 230);
    EXPECT_NEAR(middle.red(), window.red(), 12);
    EXPECT_NEAR(middle.green(), window.green(), 12);
    EXPECT_NEAR(middle.blue(), window.blue(), 12);
}

}  // namespace
}  // namespace tesselwick
