#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "App/Views/WindowFixture.h"
#include "MCP/MCPController.h"
#include "MCP/TesselwickMCPTools.h"
#include "Model/ShelfPort.h"
#include "Platform/InMemorySecretStore.h"
#include "TesselwickApp/AppCommands.h"
#include "TesselwickApp/TesselwickApp.h"
#include "Views/Settings/SettingsWindow.h"

namespace tesselwick::testing {

// The Shelf as the app sees it: handled URLs, pins and toggles.
class RecordingShelf final : public ShelfPort {
public:
    std::vector<std::string> handled;
    std::vector<std::vector<std::string>> pinned;
    bool visible = false;

    void pin(const std::vector<std::string>& paths) override { pinned.push_back(paths); }
    void handle(const std::string& url) override { handled.push_back(url); }
    bool isVisible() const override { return visible; }
    void toggle() override {
        visible = !visible;
        notifyChanged();
    }
};

// The application in process: the real main window and canvas over a real
// model (temporary data and config folders), the real MCP service on a free
// port with its token in memory, and a record of when the shared objects are
// made and the effects run.
class AppFixture : public WindowFixture {
public:
    // Records each effect; the service's start and stop reach the real controller.
    class Effects final : public SettingsEffects {
    public:
        explicit Effects(std::vector<std::string>& events) : events_(events) {}
        void applyAppearance(AppAppearance appearance) override {
            events_.push_back("appearance " + std::string(appAppearanceText(appearance)));
        }
        void setShelfEdgeReveal(bool on) override { events_.push_back(on ? "edgeReveal on" : "edgeReveal off"); }
        void startMCP() override {
            events_.push_back("startMCP");
            if (auto mcp = MCPController::shared()) mcp->start();
        }
        void stopMCP() override {
            events_.push_back("stopMCP");
            if (auto mcp = MCPController::shared()) mcp->stop();
        }

    private:
        std::vector<std::string>& events_;
    };

    std::vector<std::string> events;
    std::shared_ptr<RecordingShelf> shelf = std::make_shared<RecordingShelf>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<InMemorySecretStore> mcpSecrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<Effects> effects = std::make_shared<Effects>(events);
    AppContext context;
    std::unique_ptr<TesselwickApp> application;

    AppFixture() {
        context.loop = loop;
        context.workers = workers;
        context.defaults = defaults;
        context.settings = settings;
        context.log = log;
        context.workspace = workspace;
        context.shelf = shelf;
        context.effects = effects;
        context.canvas = CanvasServices{loop, workers, thumbnails, videoFrames, workspace};
        context.pieces.windowShown = [this](QWidget*) { events.push_back("window shown"); };
        context.makeModel = [this] {
            events.push_back("model");
            return makeModel();
        };
        context.makeMCP = [this](AppModel& model, std::shared_ptr<ToolWindow> window) {
            events.push_back("mcp");
            MCPController::Services services{*loop,
                                             *workers,
                                             mcpSecrets,
                                             data.path() / "Tesselwick",
                                             *log,
                                             [this] { return settings->mcpPort.get(); },
                                             [this] { return settings->mcpEnabled.get(); },
                                             TesselwickMCPTools::factory(model, loop, std::move(window))};
            auto controller = MCPController::make(std::move(services));
            MCPController::installShared(controller);
            return controller;
        };
        context.makeUpdates = [this] {
            events.push_back("updates");
            return Updates::make(updater, loop);
        };
        context.welcomeTour = [this](const std::shared_ptr<BoardController>& board) {
            events.push_back(board ? "tour " + board->record.get().name : "tour");
        };
    }

    ~AppFixture() override {
        application.reset();
        MCPController::installShared(nullptr);
        deliverDeletes();
    }

    // The updater behind Updates: whether a check is possible, and the checks asked for.
    class FakeUpdater final : public Updater {
    public:
        bool can = true;
        int checks = 0;
        bool automatic = true;
        bool canCheckForUpdates() const override { return can; }
        Observation observeCanCheck(std::function<void()> observer) override {
            observer();
            return {};
        }
        void checkForUpdates() override { ++checks; }
        bool automaticallyChecksForUpdates() const override { return automatic; }
        void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    };
    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();

    TesselwickApp& launch() {
        application = std::make_unique<TesselwickApp>(*qApp, context);
        application->launch();
        QApplication::setActiveWindow(application->mainWindow());
        return *application;
    }
    MainView& mainWindow() { return *application->mainWindow(); }
    AppModel& appModel() { return application->model(); }
    BoardController& openBoard() { return *appModel().current.get(); }
    AppCommands& menus() { return *application->menus(); }

    // Runs the event loop until `work` has quit it; 1 when it did not within the limit.
    static int runLoop(const std::function<void()>& work, int limitMs = 10000) {
        QTimer::singleShot(0, work);
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        safety.start(limitMs);
        return QApplication::exec();
    }

    // The items of the open board as a fresh reader of the store finds them.
    std::size_t storedItems() { return openStore()->items(openBoard().record.get().id).size(); }
};

}  // namespace tesselwick::testing
