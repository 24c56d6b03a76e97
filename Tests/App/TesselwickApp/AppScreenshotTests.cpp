#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "AppFixture.h"
#include "TesselwickApp/QtAppearance.h"
#include "Views/Settings/AIAppsSettingsPane.h"
#include "MCP/AIAppSetup.h"
#include "App/MCP/TestClient.h"
#include "Support/PixelProbes.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {
namespace {

// A port the system just handed out, so parallel tests don't meet on one.
std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

using namespace std::chrono_literals;

// The widget at device pixel ratio 2, saved as screenshots/app-shell/<name>.png.
QImage shoot(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    QImage image = renderAt2x(widget, widget.palette().color(QPalette::Window));
    keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
    return image;
}

bool hasColourNear(const QImage& image, QWidget& root, QWidget& part, QColor colour, int tolerance = 60) {
    return testing::hasColourNear(image, QRect(part.mapTo(&root, QPoint()), part.size()), colour, tolerance);
}

// The luminance of the pixel a little inside the top-left corner of the image.
double backgroundLuminance(const QImage& image, QPoint at = {12, 60}) { return image.pixelColor(at).lightnessF(); }

class AppScreenshotTest : public AppFixture {
public:
    ~AppScreenshotTest() override { useAppearance(false); }

    SettingsWindow& settingsOn(int tab) {
        menus().action(AppCommand::settings)->trigger();
        SettingsWindow* window = SettingsWindow::current();
        window->tabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        return *window;
    }
    void runService() {
        // Away from the default port, which a running app may hold.
        settings->mcpPort.set(freeLoopbackPort());
        settings->mcpEnabled.set(true);
        ASSERT_TRUE(loop->runUntil(
            [&] {
                workers->runAll();
                return MCPController::shared()->status.get().kind == MCPController::Status::Kind::running;
            },
            10s));
    }
};

TEST_F(AppScreenshotTest, TheMainWindowAndEachMenu) {
    launch();
    loop->advance(2);
    const QImage window = shoot(mainWindow(), "main-window");
    EXPECT_GT(backgroundLuminance(window), 0.7);
    EXPECT_TRUE(mainWindow().menuBar()->isVisible());
    for (const char* title : {"Tesselwick", "File", "View", "Canvas", "Arrange", "Window", "Help"}) {
        QMenu* menu = menus().menu(title);
        ASSERT_TRUE(menu) << title;
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        const QImage image = shoot(*menu, QStringLiteral("menu-%1").arg(title));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 4) << title;
    }
}

TEST_F(AppScreenshotTest, GeneralLightAndDark) {
    launch();
    const QImage light = shoot(settingsOn(0), "general-light");
    EXPECT_GT(backgroundLuminance(light), 0.7);
    delete SettingsWindow::current();
    // The app's own dark table, as QtAppearance applies it.
    QApplication::setPalette(QtAppearance::darkPalette());
    const QImage dark = shoot(settingsOn(0), "general-dark");
    EXPECT_LT(backgroundLuminance(dark), 0.3);
}

TEST_F(AppScreenshotTest, AIWithCloudNamingAndASavedKey) {
    launch();
    settings->groupNaming.set(GroupNaming::cloud);
    settings->aiPolicy.set(AISharingPolicy{true, true, false});
    settings->setAPIKey("sk-ant-example");
    SettingsWindow& window = settingsOn(1);
    const QImage image = shoot(window, "ai-cloud-key-saved");
    auto* status = window.findChild<QLabel*>("namingStatus");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(), "Group names come from Anthropic’s API, using only what you allow below.");
    EXPECT_GT(backgroundLuminance(image), 0.7);
}

TEST_F(AppScreenshotTest, AIAppsOffAndRunning) {
    launch();
    const QImage off = shoot(settingsOn(2), "ai-apps-off");
    EXPECT_GT(backgroundLuminance(off), 0.7);
    delete SettingsWindow::current();

    runService();
    auto mcp = MCPController::shared();
    TestClient client(mcp->listeningPort());
    client.send(TestClient::post(
        mcp->listeningPort(), mcp->token.get(),
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"Cursor","version":"1"}}})"));
    // The picture shows the client when it is listed in time; the pane's own tests check the list.
    loop->runUntil(
        [&] {
            workers->runAll();
            return !mcp->recentClients.get().empty();
        },
        2s);

    SettingsWindow& window = settingsOn(2);
    auto* picker = window.findChild<QComboBox*>("aiApp");
    ASSERT_TRUE(picker);
    picker->activated(static_cast<int>(AIApp::cursor));
    window.findChild<QPushButton*>("install")->click();
    QCoreApplication::processEvents();
    auto* status = window.findChild<QLabel*>("mcpStatus");
    auto* problem = window.findChild<QLabel*>("installProblem");
    auto* setup = window.findChild<QTextEdit*>("setupText");
    ASSERT_TRUE(status && problem && setup);
    EXPECT_EQ(problem->text(), "Cursor isn’t installed.");
    // The pane is taller than the screen: show it whole for the picture.
    // The pane has no meta-object of its own, so findChild can't tell it from other widgets.
    AIAppsSettingsPane* pane = nullptr;
    for (QWidget* up = status->parentWidget(); up && !pane; up = up->parentWidget())
        pane = dynamic_cast<AIAppsSettingsPane*>(up);
    ASSERT_TRUE(pane);
    for (QWidget* up = pane->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->setWidgetResizable(false);
    pane->resize(SettingsWindow::kWidth, pane->sizeHint().height());
    const QImage running = shoot(*pane, "ai-apps-running");
    EXPECT_TRUE(hasColourNear(running, *pane, *status, QColor(0x24, 0x8A, 0x3D))) << "green status";
    EXPECT_TRUE(hasColourNear(running, *pane, *problem, QColor(0xD7, 0x00, 0x15))) << "red message";
    EXPECT_TRUE(hasColourNear(running, *pane, *setup, QColor(0, 0, 0), 200)) << "ink in the setup text";
}

}  // namespace
}  // namespace tesselwick::testing
