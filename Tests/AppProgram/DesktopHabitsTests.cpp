// The built program on a virtual X server with a window manager, as a
// desktop user expects any app to behave: Ctrl+Q quits from each of its
// windows, the window comes back where it was left, and a window hidden
// under another one stops drawing frames nobody sees.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "AppProgram/AppWindowFixture.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

// A plain grey window over the whole screen, kept above the others.
class CoveringWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), QColor(90, 90, 90)); }
};

class DesktopHabitsTest : public AppWindowTest {
protected:
    QProcess windowManager;
    std::unique_ptr<VirtualDisplay> ownScreen;  // while the test runs on a screen of its own

    void SetUp() override {
        AppWindowTest::SetUp();
        if (IsSkipped()) return;
        if (QStandardPaths::findExecutable("openbox").isEmpty()) GTEST_SKIP() << "no window manager (openbox)";
        startWindowManager();
    }
    void TearDown() override {
        stopWindowManager();
        if (ownScreen) {
            ::setenv("DISPLAY", virtualDisplay->name().c_str(), 1);
            ownScreen.reset();
        }
    }
    void startWindowManager() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display));
        env.insert("HOME", QString::fromStdString(home.path().string()));
        windowManager.setProcessEnvironment(env);
        windowManager.start("openbox", {"--sm-disable"});
        ASSERT_TRUE(windowManager.waitForStarted(10000));
        ASSERT_TRUE(eventually([] { return output("xprop -root _NET_SUPPORTING_WM_CHECK").find("# 0x") != std::string::npos; }))
            << "the window manager did not start";
    }
    void stopWindowManager() {
        // The other tests of this program run without a window manager.
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            if (!windowManager.waitForFinished(5000)) windowManager.kill();
        }
        eventually([] { return output("xprop -root _NET_SUPPORTING_WM_CHECK").find("# 0x") == std::string::npos; }, 5s);
    }
    // The program's next start, the window manager and the X tools move to a
    // new X server with a screen of this size.
    void moveToScreen(int width, int height) {
        stopWindowManager();
        ownScreen = std::make_unique<VirtualDisplay>(width, height);
        ASSERT_FALSE(ownScreen->name().empty()) << ownScreen->failure();
        display = ownScreen->name();
        ::setenv("DISPLAY", display.c_str(), 1);
        startWindowManager();
    }

    // The main window, once it is on screen.
    static unsigned long mainWindow(QProcess& app) {
        unsigned long window = 0;
        EXPECT_TRUE(eventually([&] { return (window = windowNamed("Pictures")) != 0; }, 30s)) << errors(app);
        return window;
    }
    // The rectangle once two readings a moment apart agree.
    static QRect settledRect(unsigned long window) {
        QRect last = windowRect(window);
        eventually([&] {
            std::this_thread::sleep_for(150ms);
            const QRect now = windowRect(window);
            const bool same = now == last;
            last = now;
            return same;
        }, 5s);
        return last;
    }
    // The window with the frame the window manager put around it.
    static QRect frameRect(unsigned long window) {
        const std::string property = output("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS");
        int left = 0, right = 0, top = 0, bottom = 0;
        if (const auto equals = property.find('='); equals != std::string::npos)
            std::sscanf(property.c_str() + equals + 1, "%d , %d , %d , %d", &left, &right, &top, &bottom);
        return windowRect(window).adjusted(-left, -top, right, bottom);
    }
    static bool isMaximized(unsigned long window) {
        const std::string state = output("xprop -id " + std::to_string(window) + " _NET_WM_STATE");
        return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    }
    // A double click on the window's title bar, which the window manager
    // takes as maximize or restore.
    static bool doubleClickTitle(unsigned long window) {
        const QRect client = windowRect(window);
        return xdotool("mousemove " + std::to_string(client.center().x()) + " " + std::to_string(client.top() - 8)) &&
               xdotool("click --repeat 2 --delay 80 1");
    }
    bool quitWithKeys(QProcess& app, unsigned long focused) {
        if (!xdotool("windowfocus --sync " + std::to_string(focused))) return false;
        std::this_thread::sleep_for(200ms);
        if (!xdotool("key ctrl+q")) return false;
        return app.waitForFinished(10000);
    }
};

TEST_F(DesktopHabitsTest, CtrlQInTheShelfQuitsTheApp) {
    seedBoard();
    QProcess& app = start();
    const unsigned long main = mainWindow(app);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(main)));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(xdotool("key ctrl+alt+s"));
    // The Shelf: the app's other window on screen.
    unsigned long shelf = 0;
    const std::string pid = std::to_string(app.processId());
    ASSERT_TRUE(eventually([&] {
        std::istringstream windows(output("xdotool search --onlyvisible --pid " + pid));
        for (unsigned long window = 0; windows >> window;)
            if (window != main && windowRect(window).width() > 100) shelf = window;
        return shelf != 0;
    })) << errors(app);
    std::this_thread::sleep_for(400ms);  // it slides in
    ASSERT_TRUE(xdotool("windowfocus --sync " + std::to_string(shelf)));
    EXPECT_EQ(std::strtoul(output("xdotool getwindowfocus").c_str(), nullptr, 10), shelf);

    EXPECT_TRUE(quitWithKeys(app, shelf)) << "the app kept running";
    EXPECT_EQ(finish(app), 0);
}

TEST_F(DesktopHabitsTest, TheWindowComesBackAtItsSizePlaceAndMaximizedState) {
    seedBoard();
    QProcess& first = start();
    unsigned long window = mainWindow(first);
    ASSERT_NE(window, 0u);
    const QRect opened = settledRect(window);
    EXPECT_EQ(opened.size(), QSize(1360, 860)) << "a first start opens at the default size";

    ASSERT_TRUE(xdotool("windowsize " + std::to_string(window) + " 1000 700"));
    ASSERT_TRUE(xdotool("windowmove " + std::to_string(window) + " 210 160"));
    QRect resized;
    ASSERT_TRUE(eventually([&] { return (resized = settledRect(window)).size() == QSize(1000, 700); }));
    ASSERT_NE(resized.topLeft(), opened.topLeft());
    ASSERT_TRUE(quitWithKeys(first, window));
    EXPECT_EQ(finish(first), 0);

    QProcess& second = start();
    window = mainWindow(second);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(settledRect(window), resized) << "the resized window came back elsewhere";
    EXPECT_FALSE(isMaximized(window));

    ASSERT_TRUE(doubleClickTitle(window));
    ASSERT_TRUE(eventually([&] { return isMaximized(window); }, 5s)) << "the window manager did not maximize";
    const QRect maximized = settledRect(window);
    ASSERT_GT(maximized.width(), resized.width());
    ASSERT_TRUE(quitWithKeys(second, window));
    EXPECT_EQ(finish(second), 0);

    QProcess& third = start();
    window = mainWindow(third);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(eventually([&] { return isMaximized(window); }, 5s)) << "the window came back unmaximized";
    EXPECT_EQ(settledRect(window), maximized);
    // Restored, it takes the size and place it had before it was maximized.
    ASSERT_TRUE(doubleClickTitle(window));
    EXPECT_TRUE(eventually([&] { return !isMaximized(window); }, 5s));
    EXPECT_EQ(settledRect(window), resized);
    ASSERT_TRUE(quitWithKeys(third, window));
    EXPECT_EQ(finish(third), 0);
}

// A laptop's screen after a larger monitor: the window kept low on the larger
// screen comes back whole on the smaller one, at its size; one kept maximized
// on a wider screen comes back maximized, and restored at its size.
TEST_F(DesktopHabitsTest, TheWindowComesBackWholeOnASmallerScreen) {
    seedBoard();
    // Sized 1000×700 and moved, once the window manager has done both.
    const auto place = [&](unsigned long window, int x, int y) {
        const std::string id = std::to_string(window);
        EXPECT_TRUE(xdotool("windowsize " + id + " 1000 700") && xdotool("windowmove " + id + " " + std::to_string(x) +
                                                                          " " + std::to_string(y)));
        QRect placed;
        EXPECT_TRUE(eventually([&] { return (placed = settledRect(window)).size() == QSize(1000, 700) && placed.x() >= x; }));
        return placed;
    };
    // Each start is on a new screen of the size given.
    const auto startOn = [&](int width, int height) -> QProcess& {
        moveToScreen(width, height);
        return start();
    };
    const auto quit = [&](QProcess& program, unsigned long window) {
        ASSERT_TRUE(quitWithKeys(program, window));
        EXPECT_EQ(finish(program), 0);
    };
    // A first start on a screen lower than the default size fits it.
    QProcess& fresh = startOn(1600, 800);
    unsigned long window = mainWindow(fresh);
    ASSERT_NE(window, 0u);
    settledRect(window);
    EXPECT_TRUE(QRect(0, 0, 1600, 800).contains(frameRect(window)))
        << "a first start's frame at " << frameRect(window).y() << ", " << frameRect(window).height() << " high";
    quit(fresh, window);
    std::filesystem::remove(defaultsPath());

    QProcess& first = startOn(1600, 1200);
    window = mainWindow(first);
    ASSERT_NE(window, 0u);
    const QRect low = place(window, 100, 450);
    ASSERT_GT(frameRect(window).bottom(), 800) << "the window is not kept below the smaller screen's bottom";
    quit(first, window);

    QProcess& second = startOn(1600, 800);
    window = mainWindow(second);
    ASSERT_NE(window, 0u);
    const QRect lifted = settledRect(window);
    EXPECT_TRUE(QRect(0, 0, 1600, 800).contains(frameRect(window))) << "the frame at " << frameRect(window).y()
                                                                    << " ends below the screen";
    EXPECT_EQ(lifted.size(), low.size()) << lifted.width() << "x" << lifted.height();
    EXPECT_EQ(lifted.x(), low.x()) << "moved sideways";
    EXPECT_FALSE(isMaximized(window));
    quit(second, window);

    QProcess& third = startOn(3200, 1000);
    window = mainWindow(third);
    ASSERT_NE(window, 0u);
    place(window, 2100, 150);
    ASSERT_TRUE(doubleClickTitle(window));
    ASSERT_TRUE(eventually([&] { return isMaximized(window); }, 5s)) << "the window manager did not maximize";
    quit(third, window);

    QProcess& fourth = startOn(1600, 1000);
    window = mainWindow(fourth);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(eventually([&] { return isMaximized(window); }, 5s)) << "the window came back unmaximized";
    settledRect(window);
    EXPECT_TRUE(QRect(0, 0, 1600, 1000).contains(frameRect(window))) << "the maximized frame is off the screen";
    ASSERT_TRUE(doubleClickTitle(window));
    EXPECT_TRUE(eventually([&] { return !isMaximized(window); }, 5s));
    const QSize restored = settledRect(window).size();
    EXPECT_EQ(restored, QSize(1000, 700)) << "the kept size was forgotten: " << restored.width() << "x"
                                          << restored.height();
    EXPECT_TRUE(QRect(0, 0, 1600, 1000).contains(frameRect(window))) << "the restored frame is off the screen";
    quit(fourth, window);
}

// The ball of 500 cards turns while the window shows; a window over the whole
// screen hides it, and its frames stop until the window shows again.
TEST_F(DesktopHabitsTest, AWindowCoveredByAnotherStopsItsBallFrames) {
    seedBoard(ballOfCards(folder / "Ball", 500));
    QProcess& app = start();
    const auto pid = static_cast<pid_t>(app.processId());
    ASSERT_TRUE(eventually([&] { return findColour(grabScreen(), kRed).pixels >= 400; }, 30s)) << errors(app);
    // Thumbnails, signals and the first save settle first.
    quietens(pid, 0.15, 30s);
    const auto cpuOver = [&](std::chrono::seconds stretch) {
        const double start = cpuSeconds(pid);
        std::this_thread::sleep_for(stretch);
        return cpuSeconds(pid) - start;
    };
    const double shown = cpuOver(5s);

    CoveringWindow cover;
    cover.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
    cover.show();
    ASSERT_TRUE(eventually([] { return findColour(grabScreen(), QColor(90, 90, 90), 4).pixels >= 1600 * 990; }, 5s))
        << "the covering window is not over the whole screen";
    std::this_thread::sleep_for(500ms);
    const double covered = cpuOver(5s);
    cover.hide();
    eventually([] { return false; }, 300ms);

    RecordProperty("cpuSecondsIn5sShown", std::to_string(shown));
    RecordProperty("cpuSecondsIn5sCovered", std::to_string(covered));
    std::cout << "CPU seconds in 5 s: shown " << shown << ", covered " << covered << "\n";
    EXPECT_LT(covered, shown / 3) << "a covered window kept drawing its ball";
    // Uncovered, the ball turns again.
    std::this_thread::sleep_for(500ms);
    const QImage before = grabScreen();
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(before, grabScreen()) << "the ball stayed still once shown again";

    ::kill(pid, SIGTERM);
    EXPECT_EQ(finish(app), 0);
}

}  // namespace
}  // namespace tesselwick::testing
