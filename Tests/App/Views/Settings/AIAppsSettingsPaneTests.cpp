/*
 * Drives the settings pane for AI apps against a running MCP service, from the switch through to
 * an app that connects. A change in the settings goes through ServiceEffects to the controller,
 * which starts or stops, and the pane follows the controller's status and token. Starting,
 * stopping and new tokens finish on the loop, so tests wait with runUntil before they look at the
 * result, while changes to the port's text show at once. The fixture also collects Qt messages and
 * log lines, so that tests can check that the token appears in neither.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <chrono>
#include <filesystem>

#include "App/MCP/TestClient.h"
#include "App/Model/FakePorts.h"
#include "Core/MCP/FakeToolProvider.h"
#include "MCP/MCPController.h"
#include "Runtime/ThreadWorkers.h"
#include "SettingsViewsFixture.h"
#include "Support/FreePort.h"
#include "Views/Settings/AIAppsSettingsPane.h"
#include "Views/ViewStyle.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;
using Kind = MCPController::Status::Kind;

// The pane over real settings and the real service on a free port, its
// token in memory; the service's start and stop follow the switch.
class AIAppsPaneTest : public SettingsViewsTest {
protected:
    // Connects the settings to the controller, so setting mcpEnabled in a test starts or stops the
    // real service. The two other effects do nothing here.
    class ServiceEffects final : public SettingsEffects {
    public:
        std::shared_ptr<MCPController> controller;
        void applyAppearance(AppAppearance) override {}
        void setShelfEdgeReveal(bool) override {}
        void startMCP() override { controller->start(); }
        void stopMCP() override { controller->stop(); }
    };

    TemporaryFolder data;
    ThreadWorkers workers{2, 1};
    FakeSystemLog log;
    std::shared_ptr<ServiceEffects> service = std::make_shared<ServiceEffects>();
    std::shared_ptr<MCPController> controller;
    std::vector<QString> messages;

    void SetUp() override {
        // The port is set before the controller is made. The controller gets functions instead of
        // values, so it reads the port and the switch as they are at the time it asks.
        settings->mcpPort.set(freePort());
        controller = MCPController::make(MCPController::Services{
            *loop, workers, secrets, data.path(), log, [this] { return settings->mcpPort.get(); },
            [this] { return settings->mcpEnabled.get(); },
            [] { return std::make_shared<FakeToolProvider>(); }});
        // The pointer must be filled in before the effects are attached, because startMCP and
        // stopMCP use it without a check.
        service->controller = controller;
        settings->attachEffects(service);
        // Qt takes a plain function as its message handler, so the lambda cannot capture this and
        // finds the running test through the static pointer. The pointer is therefore set before
        // the handler is installed.
        capture = this;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            capture->messages.push_back(message);
        });
    }
    void TearDown() override {
        // The old handler returns first, so no later message is sent to a test that is going away.
        // The controller is shut down before the base class takes down what it works with.
        qInstallMessageHandler(previous);
        controller->shutdown();
        SettingsViewsTest::TearDown();
    }

    // Turns the loop until the status has the given kind. It gives up after 10 seconds and returns
    // false, so callers assert on it before going on.
    bool runUntil(Kind kind) {
        return loop->runUntil([&] { return controller->status.get().kind == kind; }, 10s);
    }
    // Reads the colour through the label's own foreground role, since a label may draw its text
    // with a role other than WindowText.
    static QColor ink(QLabel* label) { return label->palette().color(label->foregroundRole()); }

    static inline AIAppsPaneTest* capture = nullptr;
    QtMessageHandler previous = nullptr;
};

TEST_F(AIAppsPaneTest, OffShowsOnlyTheSwitchTheStatusAndTheDescription) {
    AIAppsSettingsPane pane(*settings, controller);
    pane.show();
    auto* status = named<QLabel>(pane, "mcpStatus");
    EXPECT_FALSE(named<QCheckBox>(pane, "mcpEnabled")->isChecked());
    EXPECT_EQ(status->text(), "Off. AI apps can’t see or change anything in Tesselwick.");
    EXPECT_EQ(ink(status), ViewStyle::secondary(pane.palette()));
    EXPECT_FALSE(named<QComboBox>(pane, "aiApp")->isVisible());
    EXPECT_FALSE(named<QLineEdit>(pane, "mcpPort")->isVisible());
}

TEST_F(AIAppsPaneTest, SwitchingOnStartsTheServiceAndShowsTheSetUp) {
    AIAppsSettingsPane pane(*settings, controller);
    pane.show();
    named<QCheckBox>(pane, "mcpEnabled")->click();
    EXPECT_TRUE(settings->mcpEnabled.get());
    auto* status = named<QLabel>(pane, "mcpStatus");
    // Read before the loop has turned, while the start is still under way.
    EXPECT_EQ(status->text(), "Starting…");
    ASSERT_TRUE(runUntil(Kind::running));
    EXPECT_EQ(status->text(), "On for apps on this computer only, while Tesselwick is open.");
    EXPECT_EQ(ink(status), ViewStyle::green(pane.palette()));
    EXPECT_TRUE(named<QComboBox>(pane, "aiApp")->isVisible());
    // Looks for the label itself and not for its visibility: a client's label must not exist until
    // an app connects.
    EXPECT_FALSE(pane.findChild<QLabel*>("clientName")) << "no app connected yet";

    // The setup text carries the token; a new token replaces it at once.
    auto* setup = named<QTextEdit>(pane, "setupText");
    // A copy, so that it still holds the old token once the controller has a new one.
    const std::string token = controller->token.get();
    EXPECT_TRUE(setup->toPlainText().contains(QString::fromStdString(token)));
    EXPECT_TRUE(setup->isReadOnly());
    named<QPushButton>(pane, "newToken")->click();
    ASSERT_TRUE(loop->runUntil([&] { return controller->token.get() != token; }, 10s));
    EXPECT_FALSE(setup->toPlainText().contains(QString::fromStdString(token)));
    EXPECT_TRUE(setup->toPlainText().contains(QString::fromStdString(controller->token.get())));

    // An app that connects is listed by its name as plain text.
    const std::uint16_t port = controller->listeningPort();
    // Plays the part of an AI app by sending the MCP initialize request over the network. The pane
    // takes the name to list from its clientInfo.
    TestClient client(port);
    client.send(TestClient::post(
        port, controller->token.get(),
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"<b>x</b>","version":"1"}}})"));
    ASSERT_TRUE(loop->runUntil([&] { return pane.findChild<QLabel*>("clientName") != nullptr; }, 10s));
    auto* name = pane.findChild<QLabel*>("clientName");
    EXPECT_EQ(name->text(), "<b>x</b>");
    // By default a QLabel guesses the format and would show this name as a bold x. A name that
    // comes from another program has to be shown as sent.
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_FALSE(pane.findChild<QLabel*>("clientDate")->text().isEmpty());

    // Nothing the pane or the service said holds the token.
    for (const QString& message : messages) EXPECT_FALSE(message.contains(QString::fromStdString(token)));
    for (const std::string& line : log.lines) EXPECT_EQ(line.find(controller->token.get()), std::string::npos);
}

// The sections that come with the switch take their room in the window at
// once, as a window opened afresh on that tab has it, and give it back.
TEST_F(AIAppsPaneTest, TheWindowTakesTheHeightItsSectionsNeedAsTheyShowOrGo) {
    const auto open = [&] {
        SettingsWindow* window =
            SettingsWindow::showShared(*settings, SettingsWindow::Services{{}, nullptr, controller, nullptr});
        window->tabs()->setCurrentIndex(2);
        QApplication::processEvents();
        return window;
    };
    // A scroll bar whose maximum is above 0 means that the content is taller than its viewport.
    // The cast relies on the tab's page being a QScrollArea.
    const auto scrolls = [](SettingsWindow* window) {
        QApplication::processEvents();
        return static_cast<QScrollArea*>(window->tabs()->currentWidget())->verticalScrollBar()->maximum() > 0;
    };
    SettingsWindow* window = open();
    const int off = window->height();
    EXPECT_FALSE(scrolls(window));

    named<QCheckBox>(*window, "mcpEnabled")->click();
    ASSERT_TRUE(runUntil(Kind::running));
    QApplication::processEvents();
    const int on = window->height();
    EXPECT_GT(on, off);
    EXPECT_FALSE(scrolls(window)) << on << " px high";

    window->close();
    // Delivers the queued deletion now, so that the next open() builds a new window and does not
    // get the old one back. The old pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = open();
    // The switch is still on, so the new window has all sections from the start and must come out
    // as high as the one that grew.
    EXPECT_EQ(window->height(), on) << "as the tab opened afresh";

    named<QCheckBox>(*window, "mcpEnabled")->click();
    ASSERT_TRUE(runUntil(Kind::off));
    QApplication::processEvents();
    EXPECT_EQ(window->height(), off);
    EXPECT_FALSE(scrolls(window));
}

TEST_F(AIAppsPaneTest, AppsCopyingAndInstallProblems) {
    settings->mcpEnabled.set(true);
    ASSERT_TRUE(runUntil(Kind::running));
    // The service is already running when the pane is made, so the pane must read the current
    // state and not wait for a change.
    AIAppsSettingsPane pane(*settings, controller);
    pane.show();
    auto* picker = named<QComboBox>(pane, "aiApp");
    auto* install = named<QPushButton>(pane, "install");
    auto* copy = named<QPushButton>(pane, "copySetup");
    auto* problem = named<QLabel>(pane, "installProblem");
    EXPECT_EQ(picker->currentText(), "Claude Code");
    EXPECT_EQ(named<QLabel>(pane, "setupInstruction")->text(), "Run this once in a terminal:");

    // An empty install text means that the app has no install button.
    struct Row {
        AIApp app;
        QString install;
    };
    for (const Row& row : {Row{AIApp::claudeCode, ""}, Row{AIApp::codex, ""}, Row{AIApp::windsurf, ""},
                           Row{AIApp::other, ""}, Row{AIApp::claudeDesktop, "Add to Claude"},
                           Row{AIApp::chatGPTTunnel, "Open OpenAI’s Tunnels Page"}, Row{AIApp::vsCode, "Add to VS Code"},
                           Row{AIApp::cursor, "Add to Cursor"}}) {
        // Sends the signal as if the user had picked the entry; the box's current index does not
        // change. The pane has to go by the number passed, which works because the entries are in
        // the order of the AIApp values.
        picker->activated(static_cast<int>(row.app));
        EXPECT_EQ(install->isVisible(), !row.install.isEmpty()) << static_cast<int>(row.app);
        if (!row.install.isEmpty()) {
            EXPECT_EQ(install->text(), row.install);
        }
    }

    // Copy puts only plain text on the clipboard.
    copy->click();
    EXPECT_EQ(copy->text(), "Copied");
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // Copying out of a text editor usually adds HTML and other formats, so the list must hold this
    // one format alone.
    EXPECT_EQ(copied->formats(), QStringList{"text/plain"});
    EXPECT_EQ(copied->text(), named<QTextEdit>(pane, "setupText")->toPlainText());

    // No workspace: the install link cannot be opened.
    install->click();
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text(), "Cursor isn’t installed.");
    EXPECT_EQ(ink(problem), ViewStyle::red(pane.palette()));
    // Picking another app clears what belonged to the last one: the problem text and the "Copied"
    // label.
    picker->activated(static_cast<int>(AIApp::vsCode));
    EXPECT_FALSE(problem->isVisible());
    EXPECT_EQ(copy->text(), "Copy");
    const QString token = QString::fromStdString(controller->token.get());
    for (const QString& message : messages) EXPECT_FALSE(message.contains(token)) << message.toStdString();
    for (const std::string& line : log.lines) EXPECT_FALSE(QString::fromStdString(line).contains(token)) << line;
}

TEST_F(AIAppsPaneTest, ThePortFieldWritesOnlyAWholeNumber) {
    settings->mcpEnabled.set(true);
    ASSERT_TRUE(runUntil(Kind::running));
    SettingsWindow* window = SettingsWindow::showShared(*settings, SettingsWindow::Services{{}, nullptr, controller, nullptr});
    window->tabs()->setCurrentIndex(2);
    auto* port = named<QLineEdit>(*window, "mcpPort");
    const std::int64_t before = settings->mcpPort.get();
    const std::string token = controller->token.get();
    // Keeps the stored settings as text, to show later that refused input caused no write.
    const std::string stored = defaultsText();

    for (const char* junk : {"47,318", "abc", ""}) {
        port->setFocus();
        port->selectAll();
        QTest::keyClicks(port, junk);
        // Return ends editing and presses no button (not New Token).
        QTest::keyClick(port, Qt::Key_Return);
        EXPECT_EQ(settings->mcpPort.get(), before) << junk;
        EXPECT_EQ(port->text(), QString::number(before)) << junk;
    }
    EXPECT_EQ(defaultsText(), stored) << "nothing written";
    // An unchanged token shows that Return did not reach the New Token button.
    EXPECT_EQ(controller->token.get(), token);

    port->selectAll();
    QTest::keyClicks(port, "80");
    QTest::keyClick(port, Qt::Key_Return);
    // The field accepts any whole number, so 80 is stored. The range is judged afterwards, by the
    // status line.
    EXPECT_EQ(settings->mcpPort.get(), 80);
    auto* status = named<QLabel>(*window, "mcpStatus");
    EXPECT_EQ(status->text(), "Choose a port from 1024 to 65535.");
    EXPECT_EQ(ink(status), ViewStyle::red(status->palette()));
}

// A command copied after a port change named the old port and could not connect.
TEST_F(AIAppsPaneTest, APortChangeRewritesTheSetupTextAndWhatCopyCopiesAtOnce) {
    settings->mcpEnabled.set(true);
    ASSERT_TRUE(runUntil(Kind::running));
    AIAppsSettingsPane pane(*settings, controller);
    pane.show();
    auto* setup = named<QTextEdit>(pane, "setupText");
    auto* copy = named<QPushButton>(pane, "copySetup");
    auto* port = named<QLineEdit>(pane, "mcpPort");
    const QString before = QString::number(settings->mcpPort.get());
    ASSERT_TRUE(setup->toPlainText().contains(":" + before + "/"));
    copy->click();
    ASSERT_EQ(copy->text(), "Copied");

    // Asks for a second free port, so that the service can also listen on the new one.
    const QString after = QString::number(freePort());
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, after);
    QTest::keyClick(port, Qt::Key_Return);
    ASSERT_EQ(QString::number(settings->mcpPort.get()), after);
    // No loop turn comes between Return and this check, so the text must follow the setting
    // without waiting for the service to move.
    EXPECT_TRUE(setup->toPlainText().contains(":" + after + "/")) << setup->toPlainText().toStdString();
    EXPECT_FALSE(setup->toPlainText().contains(":" + before + "/"));
    EXPECT_EQ(copy->text(), "Copy") << "the copied command names the old port";
    copy->click();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(":" + after + "/"));
}

TEST(AIAppsPaneTexts, PortsParseInTheLocaleWithoutGroupSeparators) {
    // The comma separates groups of digits in this locale, so a lenient parser would read "47,318"
    // as 47318.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(AIAppsSettingsPane::parsePort("47318"), 47318);
    EXPECT_EQ(AIAppsSettingsPane::parsePort(" 2048 "), 2048);
    // The parser checks only that the text is a whole number; the range is left to others.
    EXPECT_EQ(AIAppsSettingsPane::parsePort("-5"), -5);
    EXPECT_EQ(AIAppsSettingsPane::parsePort("47,318"), std::nullopt);
    EXPECT_EQ(AIAppsSettingsPane::parsePort("abc"), std::nullopt);
    EXPECT_EQ(AIAppsSettingsPane::parsePort("1.5"), std::nullopt);
    // Twenty nines are more than a 64-bit integer can hold, and the result must be no value
    // instead of a wrapped or clipped one.
    EXPECT_EQ(AIAppsSettingsPane::parsePort("99999999999999999999"), std::nullopt);
}

}  // namespace
}  // namespace tesselwick::testing
