// The built program on a virtual X server: a live switch of appearance made
// as a user makes it, looked at pixel by pixel.
#include <QImage>
#include <algorithm>
#include <map>

#include "AppProgram/AppWindowFixture.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The commonest colour of the area: what the text there is drawn on.
QRgb background(const QImage& image, QRect area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The text of a button whose symbol stands at its left: the marks drawn in
// `area` right of the first gap after the leftmost; its ink is the pixel
// that stands out most from the background.
struct ButtonText {
    QRgb ground = 0;
    QRgb ink = 0;
    int columns = 0;  // columns that hold text
};

ButtonText textRightOfSymbol(const QImage& image, QRect area) {
    ButtonText found;
    found.ground = background(image, area);
    const auto marked = [&](int x) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (distance(image.pixel(x, y), found.ground) > 30) return true;
        return false;
    };
    int x = area.left();
    while (x <= area.right() && !marked(x)) ++x;  // to the symbol
    while (x <= area.right() && marked(x)) ++x;   // past it
    int best = -1;
    for (; x <= area.right(); ++x) {
        if (!marked(x)) continue;
        ++found.columns;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const int away = distance(image.pixel(x, y), found.ground);
            if (away > best) best = away, found.ink = image.pixel(x, y);
        }
    }
    return found;
}

using AppearanceTest = AppWindowTest;

// Settings ▸ General ▸ Appearance ▸ Dark while the window is open: the
// sidebar's New Board button is drawn in the dark look, its text light on
// the dark sidebar.
TEST_F(AppearanceTest, ALiveSwitchToDarkDrawsTheSidebarsNewBoardTextLight) {
    seedBoard();
    Defaults(defaultsPath()).set("appearance", Defaults::Value(std::string("light")));
    QProcess& app = start();
    ASSERT_TRUE(eventually([&] { return findColour(grabScreen(), kRed).pixels >= 400; }, 30s)) << errors(app);
    const unsigned long window = windowNamed("Pictures");
    ASSERT_NE(window, 0u);
    const QRect shown = windowRect(window);
    // The footer's row at the sidebar's bottom, as narrow as the narrowest sidebar.
    const QRect footer(shown.left() + 2, shown.bottom() - 48, 160, 46);
    // The sidebar fades in with the opening: wait until its footer is drawn.
    ButtonText light;
    eventually([&] {
        light = textRightOfSymbol(grabScreen(), footer);
        return light.columns > 20 && qGray(light.ink) < qGray(light.ground) - 60;
    }, 10s);
    ASSERT_GT(light.columns, 20) << "no New Board text found";
    EXPECT_LT(qGray(light.ink), qGray(light.ground) - 60) << "dark text on the light sidebar";

    // Ctrl+, opens Settings on General; Light is the chosen segment, filled
    // with the highlight; Dark is the segment right of it.
    ASSERT_TRUE(xdotool("search --onlyvisible --name '^Pictures$' windowfocus --sync"));
    ASSERT_TRUE(xdotool("key ctrl+comma"));
    unsigned long settings = 0;
    ASSERT_TRUE(eventually([&] { return (settings = windowNamed("Tesselwick Settings")) != 0; })) << errors(app);
    std::this_thread::sleep_for(500ms);
    const QRect pane = windowRect(settings);
    const QImage opened = grabScreen();
    saveScreenshot(opened, "settings-before-dark");
    QRect chosen;  // the pixels of a clear blue, the highlight's hue however active the window
    for (int y = pane.top(); y <= pane.bottom(); ++y)
        for (int x = pane.left(); x <= pane.right(); ++x) {
            const QRgb pixel = opened.pixel(x, y);
            if (qBlue(pixel) > 150 && qBlue(pixel) - qRed(pixel) > 60) chosen |= QRect(x, y, 1, 1);
        }
    ASSERT_GT(chosen.width(), 20) << "no chosen segment";
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(chosen.right() + chosen.width() / 2) + " " +
                        std::to_string(chosen.center().y()) + " click 1"));

    ButtonText dark;
    QImage screen;
    const bool switched = eventually([&] {
        dark = textRightOfSymbol(screen = grabScreen(), footer);
        return qGray(dark.ground) < 80;
    }, 10s);
    std::this_thread::sleep_for(300ms);
    dark = textRightOfSymbol(screen = grabScreen(), footer);
    saveScreenshot(screen, "dark-after-live-switch");
    keepScreenshot(screen, TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, "dark-after-live-switch");
    ASSERT_TRUE(switched) << "the sidebar did not turn dark: " << qGray(dark.ground);
    ASSERT_GT(dark.columns, 20) << "no New Board text found";
    EXPECT_GT(qGray(dark.ink), qGray(dark.ground) + 60)
        << "text " << QColor(dark.ink).name().toStdString() << " on " << QColor(dark.ground).name().toStdString();

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

}  // namespace
}  // namespace tesselwick::testing
