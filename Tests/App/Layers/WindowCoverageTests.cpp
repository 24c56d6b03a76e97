// A layer view on a virtual X server of its own, with no window manager:
// windows stack in the order they are made and raised, and a window over
// the whole screen covers the view. Its frames stop while it is covered and
// come back once it is not, whatever became of its native window meanwhile.
#include <QApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "AppProgram/VirtualDisplay.h"
#include "LayerTestSupport.h"
#include "Layers/LayerView.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

bool onX11 = false;

// Handles the X server's events until `condition` holds; false after `limit`.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (QApplication::processEvents(); !condition(); QApplication::processEvents()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class CoveringWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkGray); }
};

class WindowCoverageTest : public LayerTest {
protected:
    void SetUp() override {
        if (!onX11) GTEST_SKIP() << "no virtual X server";
        LayerTest::SetUp();
    }

    // Frames in a second of layer time, once the view shows them or not.
    int framesInASecond(LayerView& view, bool shown) {
        EXPECT_TRUE(eventually([&] { return view.showsFrames() == shown; }))
            << (shown ? "the view never showed frames again" : "the covering was not noticed");
        frames = 0;
        loop.advance(1);
        return frames;
    }

    // A new window stacks above all others.
    static std::unique_ptr<CoveringWindow> coverTheScreen() {
        auto cover = std::make_unique<CoveringWindow>();
        cover->setGeometry(QGuiApplication::primaryScreen()->geometry());
        cover->show();
        return cover;
    }

    int frames = 0;
};

struct Renewal {
    const char* name;
    std::function<void(LayerView&)> renew;
};

TEST_F(WindowCoverageTest, FramesComeBackOnceUncoveredAfterTheNativeWindowChanged) {
    const Renewal renewals[] = {
        {"the window's flags changed",
         [](LayerView& view) {
             QWindow& window = *view.windowHandle();
             window.setFlags(window.flags() ^ Qt::WindowStaysOnTopHint);
         }},
        {"the widget's flags changed and shown again",
         [](LayerView& view) {
             view.setWindowFlags(view.windowFlags() ^ Qt::WindowDoesNotAcceptFocus);
             view.show();
         }},
        {"kept on top, which makes a new native window",
         [](LayerView& view) {
             view.setWindowFlags(view.windowFlags() ^ Qt::WindowStaysOnTopHint);
             view.show();
         }},
        {"a new native window",
         [](LayerView& view) {
             view.hide();
             view.windowHandle()->destroy();
             view.show();
         }},
    };
    for (const Renewal& renewal : renewals) {
        SCOPED_TRACE(renewal.name);
        LayerView view;
        view.setGeometry(40, 40, 300, 200);
        view.show();
        auto link = view.makeDisplayLink([&](DisplayLink&) { ++frames; });
        EXPECT_NEAR(framesInASecond(view, true), 60, 2);

        auto cover = coverTheScreen();
        EXPECT_EQ(framesInASecond(view, false), 0);
        // QWidget::winId() may still name a native window gone.
        const WId before = view.windowHandle()->winId();
        renewal.renew(view);
        // Back on screen (a new native window comes on top), covered again
        // before the first cover goes. Qt makes a window kept on top anew while
        // it maps it, after its show event: it is watched from its first expose.
        eventually([] { return false; }, 300ms);
        auto stillCovered = coverTheScreen();
        cover = std::move(stillCovered);
        std::cout << "  " << renewal.name << ": native window " << before << " -> " << view.windowHandle()->winId()
                  << "\n";
        EXPECT_EQ(framesInASecond(view, false), 0);

        cover.reset();
        EXPECT_NEAR(framesInASecond(view, true), 60, 2);
        // And the view's covering is still told.
        cover = coverTheScreen();
        EXPECT_EQ(framesInASecond(view, false), 0);
        cover.reset();
        EXPECT_NEAR(framesInASecond(view, true), 60, 2);
    }
}

}  // namespace
}  // namespace tesselwick::testing

int main(int argc, char** argv) {
    const auto display = tesselwick::testing::VirtualDisplay::forTestProgram(argc, argv, 800, 600);
    tesselwick::testing::onX11 = display && !display->name().empty();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
