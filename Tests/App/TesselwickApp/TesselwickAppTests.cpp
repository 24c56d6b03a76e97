#include <gtest/gtest.h>
#include <signal.h>

#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>

#include "AppFixture.h"
#include "System/PreviewPanel.h"

namespace tesselwick::testing {
namespace {

using TesselwickAppTest = AppFixture;

TEST_F(TesselwickAppTest, LaunchAppliesTheLookFirstAndMakesOneModel) {
    settings->appearance.set(AppAppearance::dark);
    settings->mcpEnabled.set(false);
    launch();
    EXPECT_EQ(events, (std::vector<std::string>{"appearance dark", "model", "mcp", "updates", "stopMCP",
                                                "window shown"}));
    // Everything later reaches the same model.
    EXPECT_EQ(&application->model(), &appModel());
    EXPECT_EQ(std::count(events.begin(), events.end(), "model"), 1);
    ASSERT_TRUE(MCPController::shared());
    EXPECT_EQ(MCPController::shared()->status.get().kind, MCPController::Status::Kind::off);
    EXPECT_EQ(MCPController::shared()->listeningPort(), 0);
}

TEST_F(TesselwickAppTest, WindowPiecesAreMadeOverTheModelBeforeTheWindow) {
    AppModel* seen = nullptr;
    context.installPieces = [&](AppModel& model, WindowPieces& pieces) {
        events.push_back("pieces");
        seen = &model;
        pieces.libraryRows = [](const std::shared_ptr<BoardController>&, QWidget* parent) -> QWidget* {
            auto* rows = new QWidget(parent);
            rows->setObjectName("installedLibraryRows");
            return rows;
        };
    };
    launch();
    const auto at = [&](const std::string& event) { return std::find(events.begin(), events.end(), event); };
    ASSERT_NE(at("pieces"), events.end());
    EXPECT_LT(at("model"), at("pieces"));
    EXPECT_LT(at("pieces"), at("window shown"));
    EXPECT_EQ(seen, &appModel());
    EXPECT_NE(application->mainWindow()->findChild<QWidget*>("installedLibraryRows"), nullptr);
}

// Along one side: centred where the frame fits the screen, else from its edge.
bool centredOrFromTheEdge(int start, int length, int areaStart, int areaLength) {
    if (length > areaLength) return start == areaStart;
    return std::abs(start + length / 2 - (areaStart + areaLength / 2)) <= 4;
}

TEST_F(TesselwickAppTest, TheMainWindowOpensCentredAtItsSizesAsFarAsTheScreenHoldsThem) {
    launch();
    MainView& window = mainWindow();
    EXPECT_EQ(window.minimumSize(), QSize(MainView::kMinimumWidth, MainView::kMinimumHeight));
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    // The test screen is lower and narrower than the default size: the
    // window shrinks to it, down to its minimum size.
    const QSize borders = frame.size() - window.size();
    const QSize fitted = QSize(MainView::kDefaultWidth, MainView::kDefaultHeight)
                             .boundedTo(available.size() - borders)
                             .expandedTo(window.minimumSize());
    EXPECT_EQ(window.size(), fitted);
    EXPECT_TRUE(centredOrFromTheEdge(frame.x(), frame.width(), available.x(), available.width())) << frame.x();
    EXPECT_TRUE(centredOrFromTheEdge(frame.y(), frame.height(), available.y(), available.height())) << frame.y();
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_TRUE(QApplication::applicationDisplayName().isEmpty() ||
                QApplication::applicationDisplayName() == QApplication::applicationName());
}

TEST_F(TesselwickAppTest, URLsReachTheShelfInOrderAndAreLoggedEscaped) {
    launch();
    application->openURLs({"tesselwick://shelf/show", "tesselwick://x\ny"});
    EXPECT_EQ(shelf->handled, (std::vector<std::string>{"tesselwick://shelf/show", "tesselwick://x\ny"}));
    EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), "app: Open URL: tesselwick://shelf/show"),
              log->lines.end());
    EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), "app: Open URL: tesselwick://x\\x0Ay"),
              log->lines.end());
}

TEST_F(TesselwickAppTest, SettingsTwiceIsOneWindowWithThreeTabs) {
    launch();
    QAction* item = menus().action(AppCommand::settings);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence("Ctrl+,"));
    item->trigger();
    SettingsWindow* first = SettingsWindow::current();
    ASSERT_TRUE(first);
    item->trigger();
    EXPECT_EQ(SettingsWindow::current(), first);
    ASSERT_EQ(first->tabs()->count(), 3);
    EXPECT_EQ(first->tabs()->tabText(0), "General");
    EXPECT_EQ(first->tabs()->tabText(1), "AI");
    EXPECT_EQ(first->tabs()->tabText(2), "AI Apps");
    for (int index = 0; index < 3; ++index) EXPECT_FALSE(first->tabs()->tabIcon(index).isNull()) << index;
    EXPECT_EQ(first->parent(), nullptr);
}

TEST_F(TesselwickAppTest, ThePreviewWindowDoesNotKeepTheAppRunning) {
    launch();
    PreviewPanel& preview = PreviewPanel::shared();
    EXPECT_FALSE(preview.testAttribute(Qt::WA_QuitOnClose));
    const int status = runLoop([&] {
        preview.QWidget::show();
        mainWindow().close();
    });
    EXPECT_EQ(status, 0);
    preview.hide();
}

TEST_F(TesselwickAppTest, TheSettingsWindowKeepsTheAppRunning) {
    launch();
    bool ranOn = false;
    const int status = runLoop([&] {
        menus().action(AppCommand::settings)->trigger();
        mainWindow().close();
        // Still running after the main window went: Settings is a window of its own.
        QTimer::singleShot(50, [&] {
            ranOn = true;
            SettingsWindow::current()->close();
        });
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ranOn);
}

TEST_F(TesselwickAppTest, ASecondStartActivatesTheMainWindow) {
    launch();
    mainWindow().showMinimized();
    application->activate();
    EXPECT_FALSE(mainWindow().isMinimized());
    EXPECT_TRUE(mainWindow().isVisible());
}

// Each way the app stops being in front or ends writes the pending edit at once.
enum class Leaving { resign, closeWindow, quitItem, sigterm, sigint };

class FlushTest : public AppFixture, public ::testing::WithParamInterface<Leaving> {};

TEST_P(FlushTest, ThePendingEditIsStoredWithoutTheSaveDelay) {
    launch();
    addNote(appModel());
    ASSERT_EQ(storedItems(), 0u) << "the save waits for its delay";
    switch (GetParam()) {
    case Leaving::resign:
        application->lifecycle()->applicationStateChanged(Qt::ApplicationActive);
        application->lifecycle()->applicationStateChanged(Qt::ApplicationInactive);
        break;
    case Leaving::closeWindow:
        EXPECT_EQ(runLoop([&] { mainWindow().close(); }), 0);
        break;
    case Leaving::quitItem:
        EXPECT_EQ(runLoop([&] { menus().action(AppCommand::quit)->trigger(); }), 0);
        break;
    case Leaving::sigterm:
        EXPECT_EQ(runLoop([] { ::raise(SIGTERM); }), 0);
        break;
    case Leaving::sigint:
        EXPECT_EQ(runLoop([] { ::raise(SIGINT); }), 0);
        break;
    }
    EXPECT_EQ(storedItems(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Leaving, FlushTest,
                         ::testing::Values(Leaving::resign, Leaving::closeWindow, Leaving::quitItem, Leaving::sigterm,
                                           Leaving::sigint));

TEST_F(TesselwickAppTest, QuittingKeepsAPreviewAndStoresIt) {
    launch();
    appModel().createBoard("Files", {writeBoardFiles().string()});
    settle();
    loop->advance(5);
    BoardController& board = openBoard();
    board.organize(LayoutStrategy::type);
    settle();
    ASSERT_EQ(board.organizeState.get().kind, OrganizeState::Kind::preview);
    const auto shown = board.document().items();
    EXPECT_EQ(runLoop([&] { menus().action(AppCommand::quit)->trigger(); }), 0);
    EXPECT_EQ(board.organizeState.get().kind, OrganizeState::Kind::idle);
    std::map<UUID, Rect> stored;
    for (const CanvasItem& item : openStore()->items(board.record.get().id)) stored[item.id] = item.frame;
    for (const auto& [id, item] : shown) EXPECT_EQ(stored[id], item.frame);
}

}  // namespace
}  // namespace tesselwick::testing
