#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Model/AppCommandActions.h"
#include "Model/AppMenus.h"
#include "Runtime/Published.h"

class QMainWindow;

namespace tesselwick {

class CanvasView;
class Updates;

// The application's menus on the main window's menu bar, made from
// appMenus(): "Tesselwick" and File before the window's Edit menu, then View,
// Canvas, Arrange, Window and Help. Each item runs its AppCommandActions step
// (or the canvas's own camera and preview calls); only "Add Folder to Board…"
// is ever disabled, while no board is open.
class AppCommands : public QObject {
public:
    struct Services {
        AppCommandActions::Services actions;
        // The open board's canvas view, or null.
        std::function<CanvasView*()> canvas;
        std::function<void()> showSettings;
        std::function<void()> about;
    };

    AppCommands(QMainWindow& window, QMenu* editMenu, Services services);
    ~AppCommands() override;

    // The menu of that title, or null.
    QMenu* menu(std::string_view title) const;
    QAction* action(AppCommand command, int argument = 0) const;
    AppCommandActions& actions() { return *actions_; }
    // Help ▸ Welcome Tour runs this with the open board (or none).
    void setWelcomeTour(std::function<void(const std::shared_ptr<BoardController>&)> tour) { tour_ = std::move(tour); }

private:
    QMenu* addMenu(const AppMenu& menu, QAction* before);
    void addItems(QMenu& menu, const std::vector<AppMenuItem>& items);
    void run(AppCommand command, int argument);
    void runOnCanvas(const std::function<void(CanvasView&)>& step);
    void observe();
    void showAppearance();
    void showShelf();

    QMainWindow& window_;
    Services services_;
    std::unique_ptr<AppCommandActions> actions_;
    std::function<void(const std::shared_ptr<BoardController>&)> tour_;
    std::vector<QMenu*> menus_;
    std::map<std::pair<AppCommand, int>, QAction*> byCommand_;
    std::vector<Observation> observations_;
};

// "Check for Updates…": enabled while the updater can check, and checks.
class UpdateCommands : public QObject {
public:
    // Without updates the item stays disabled.
    UpdateCommands(QAction& item, std::shared_ptr<Updates> updates);

private:
    std::shared_ptr<Updates> updates_;
    Observation observation_;
};

}  // namespace tesselwick
