// The built program on a virtual X server, driven through the X server's
// keyboard and pointer: the modifier keys of the action wheel as X11
// delivers them.
#include <QImage>
#include <algorithm>

#include "AppProgram/AppWindowFixture.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// How many pixels of two screenshots of one size differ visibly.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (distance(a.pixel(x, y), b.pixel(x, y)) > 40) ++count;
    return count;
}

class WheelKeysTest : public AppWindowTest {
protected:
    // Waits for every picture of the board to be drawn; the screen then.
    QImage boardShown(QProcess& app) {
        QImage screen;
        const bool drawn = eventually(
            [&] {
                screen = grabScreen();
                for (const QColor& colour : {kRed, kGreen, kBlue, kMagenta})
                    if (findColour(screen, colour).pixels < 400) return false;
                return true;
            },
            30s);
        EXPECT_TRUE(drawn) << errors(app);
        return screen;
    }
    bool focusWindow() { return xdotool("search --onlyvisible --name '^Pictures$' windowfocus --sync"); }
    static bool at(QPoint point) {
        return xdotool("mousemove " + std::to_string(point.x()) + " " + std::to_string(point.y()));
    }
    // The screen once the pointer's and keys' effects and fades have settled.
    static QImage settled() {
        std::this_thread::sleep_for(600ms);
        return grabScreen();
    }
};

// Alt pressed during a Shift-drag switches the file wheel to its tools, as
// the same drag with Alt held from the start opens it; its release switches
// back. X11 gives that press the state from before it, and the Alt key its
// Meta symbol while Shift is held.
TEST_F(WheelKeysTest, AltPressedDuringAShiftDragSwitchesTheWheelToTools) {
    seedBoard();
    QProcess& app = start();
    const QImage board = boardShown(app);
    const QPoint card = findColour(board, kRed).bounds.center();
    ASSERT_TRUE(focusWindow());
    const auto dragFromCard = [&] {
        EXPECT_TRUE(at(card));
        EXPECT_TRUE(xdotool("mousedown 1"));
        for (int step : {10, 20, 30, 40}) {
            std::this_thread::sleep_for(60ms);
            EXPECT_TRUE(at(card + QPoint(step, 0)));
        }
    };
    const auto shift = [](bool down) { return xdotool(std::string(down ? "keydown" : "keyup") + " shift"); };
    const auto alt = [](bool down) { return xdotool(std::string(down ? "keydown" : "keyup") + " alt"); };

    dragFromCard();
    const QImage moving = settled();
    ASSERT_TRUE(shift(true));
    const QImage formats = settled();
    ASSERT_TRUE(alt(true));
    const QImage tools = settled();
    ASSERT_TRUE(alt(false));
    const QImage formatsAgain = settled();
    saveScreenshot(formats, "wheel-formats");
    saveScreenshot(tools, "wheel-tools-after-alt");
    ASSERT_TRUE(shift(false));
    ASSERT_TRUE(xdotool("mouseup 1"));
    std::this_thread::sleep_for(300ms);

    // The same drag with Alt held before it: the wheel opens on its tools.
    ASSERT_TRUE(alt(true));
    dragFromCard();
    ASSERT_TRUE(shift(true));
    const QImage toolsFromTheStart = settled();
    saveScreenshot(toolsFromTheStart, "wheel-tools-alt-first");
    ASSERT_TRUE(shift(false));
    ASSERT_TRUE(alt(false));
    ASSERT_TRUE(xdotool("mouseup 1"));

    const int opened = differingPixels(moving, formats);
    const int switched = differingPixels(formats, tools);
    ASSERT_GT(opened, 5000) << "no wheel opened";
    EXPECT_GT(switched, 2000) << "Alt left the wheel as it was";
    EXPECT_LT(differingPixels(tools, toolsFromTheStart), switched / 10) << "not the tools";
    EXPECT_LT(differingPixels(formats, formatsAgain), switched / 10) << "releasing Alt kept the tools";

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

}  // namespace
}  // namespace tesselwick::testing
