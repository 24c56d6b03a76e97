/*
 * Runs the Shelf controller against a real X server: an edge peek driven by the actual pointer,
 * and a link forwarded by a second start of the app. SetUp() wires the controller to real screens
 * and event monitors, and skips the tests when there is no server. The waits use
 * QTRY_VERIFY_WITH_TIMEOUT, which keeps the Qt event loop turning so that events can arrive in the
 * meantime.
 */
#include <gtest/gtest.h>

#include <thread>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "Core/Files/FixtureTree.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/QtScreens.h"
#include "Shelf/ShelfPanel.h"
#include "Shelf/X11EventMonitors.h"
#include "Support/ScopedEnvironment.h"
#include "System/QtMainLoop.h"
#include "TesselwickApp/SingleInstance.h"

namespace tesselwick::testing {
extern bool gHasX11;
}

namespace tesselwick {
namespace {

// The Shelf as the app wires it, on a 1440 × 900 Xvfb screen with the real
// loop, pointer and event monitors.
class ShelfX11Test : public ::testing::Test {
protected:
    std::shared_ptr<QtMainLoop> loop = std::make_shared<QtMainLoop>();
    std::shared_ptr<ShelfController> shelf;
    // The controller receives ownership of the panel. This stays null until makeWindow runs, so
    // the tests wait for the shelf's own state before they touch it.
    ShelfPanel* panel = nullptr;

    void SetUp() override {
        if (!testing::gHasX11) GTEST_SKIP() << "Xvfb is not installed";
        ShelfController::Services services;
        services.loop = loop;
        services.screens = std::make_shared<QtScreens>();
        services.monitors = std::make_shared<X11EventMonitors>();
        services.makeWindow = [this](ShelfController&) {
            auto made = std::make_unique<ShelfPanel>(loop);
            panel = made.get();
            return made;
        };
        shelf = ShelfController::make(services);
        shelf->installStatusItem();
    }
};

TEST_F(ShelfX11Test, ThePointerOnTheRightEdgePeeksTheShelfAndLeavingTucksItAway) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1440, 900));
    shelf->setEdgeReveal(true);
    // Column 1439 is the last one on a 1440-wide screen.
    QCursor::setPos(1439, 450);
    QTRY_VERIFY_WITH_TIMEOUT(shelf->isPeeking(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
    // The panel keeps 6 points from the right edge, so x is 1440 - 272 - 6 = 1162, and it is
    // centred vertically: (900 - 300) / 2 = 300.
    EXPECT_EQ(panel->frame(), Rect(1440 - 272 - 6, 300, 272, 300));

    QCursor::setPos(300, 450);
    QTRY_VERIFY_WITH_TIMEOUT(!shelf->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 5000);
}

TEST_F(ShelfX11Test, ASecondStartForwardingAShelfURLShowsTheShelf) {
    QTemporaryDir runtime;
    // The XDG rules require the runtime folder to be accessible to its owner alone.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    testing::ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime.path().toStdString());
    const QString dataFolder = runtime.path() + "/data";

    SingleInstance first(dataFolder, {[this](const QStringList& urls) {
                                          for (const QString& url : urls) shelf->handle(url.toStdString());
                                      },
                                      nullptr, nullptr});
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    ASSERT_TRUE(first.isServing());

    // The second start blocks until the first answers, so it runs beside the loop.
    SingleInstance::Role secondRole = SingleInstance::Role::primary;
    std::thread second([&] {
        SingleInstance later(dataFolder, {});
        secondRole = later.claim({"tesselwick://shelf/show"});
    });
    QTRY_VERIFY_WITH_TIMEOUT(shelf->isVisible(), 5000);
    // Joined after the wait, during which the loop could answer the second start, and before
    // secondRole is read, as the thread writes it.
    second.join();
    EXPECT_EQ(secondRole, SingleInstance::Role::forwarded);
    // A link shows the shelf fully, unlike the screen edge, which makes it peek.
    EXPECT_FALSE(shelf->isPeeking());
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 5000);
}

}  // namespace
}  // namespace tesselwick
