#pragma once

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "Model/AppDelegate.h"
#include "TesselwickApp/AppContext.h"
#include "TesselwickApp/QtAppLifecycle.h"

namespace tesselwick {

class AppCommands;
class MainView;
class MCPController;
class QtToolWindow;

// The application over its shared objects: the delegate at its moments, the
// main window with the menu bar, the Settings window, and the quit path.
// One at a time per process; a test makes a fresh one over a fresh context.
class TesselwickApp {
public:
    TesselwickApp(QApplication& application, AppContext& context);
    ~TesselwickApp();
    TesselwickApp(const TesselwickApp&) = delete;
    TesselwickApp& operator=(const TesselwickApp&) = delete;

    // The look before any window, the model, the main window with its menus,
    // the launch steps, then the window, centred on its screen.
    void launch();
    // URLs from the command line or a second start, in order.
    void openURLs(const QStringList& urls);
    // A second start without URLs: the main window comes to the front.
    void activate();
    void showSettings();
    // After the event loop: the open board is closed before the widgets go,
    // then the MCP service stops and its thread is joined.
    void finish();

    AppModel& model();
    AppDelegate& delegate() { return delegate_; }
    QtAppLifecycle* lifecycle() const { return lifecycle_.get(); }
    MainView* mainWindow() const { return window_; }
    AppCommands* menus() const { return menus_.get(); }
    // Made on first use: the menu bar, the launch steps or the settings.
    std::shared_ptr<Updates> updates();
    static QIcon icon();

private:
    void makeMainWindow();
    void placeCentred();
    void installPreviewPanel();

    QApplication& application_;
    AppContext& context_;
    std::unique_ptr<AppModel> model_;
    std::shared_ptr<Updates> updates_;
    std::shared_ptr<QtToolWindow> toolWindow_;
    std::shared_ptr<MCPController> mcp_;
    AppDelegate delegate_;
    std::unique_ptr<QtAppLifecycle> lifecycle_;
    QPointer<MainView> window_;
    std::unique_ptr<AppCommands> menus_;
    bool placed_ = false;
    bool finished_ = false;
};

}  // namespace tesselwick
