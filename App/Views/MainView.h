#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "Canvas/CanvasEditActions.h"
#include "Canvas/CanvasView.h"
#include "Runtime/Published.h"
#include "Views/BoardView.h"
#include "Views/UnavailableView.h"
#include "Views/WindowPieces.h"

class QAction;
class QMenu;
class QSplitter;
class QToolBar;

namespace tesselwick {

class AppModel;
class AppSettings;
class Defaults;
class SheetPresenter;
class SidebarView;

struct MainViewServices {
    CanvasServices canvas;
    std::shared_ptr<const AppSettings> settings;
    std::shared_ptr<Defaults> defaults;
    WindowPieces pieces;
};

// The main window: the sidebar beside the open board (or the empty or error
// state), one toolbar, the board's name as the title, and the Edit menu.
class MainView : public QMainWindow {
public:
    static constexpr int kDefaultWidth = 1360;
    static constexpr int kDefaultHeight = 860;
    static constexpr int kMinimumWidth = 820;
    static constexpr int kMinimumHeight = 520;

    MainView(AppModel& app, MainViewServices services, QWidget* parent = nullptr);
    ~MainView() override;

    SidebarView* sidebar() const { return sidebar_; }
    QSplitter* splitter() const { return splitter_; }
    QToolBar* toolbar() const { return toolbar_; }
    QMenu* editMenu() const { return editMenu_; }
    BoardView* boardView() const { return boardView_; }
    UnavailableView* unavailableView() const { return unavailable_; }
    SheetPresenter* switcherSheet() const { return switcher_; }

    // The Edit menu's actions for the open board's canvas.
    CanvasEditActions& editActions() const { return *editActions_; }

    // The size, place and maximized state of the last run, when kept.
    bool restorePlacement();
    // Kept when the window closes and when the app quits.
    void keepPlacement();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshDetail();
    void refreshTitle();
    void setDetail(QWidget* detail);

    AppModel& app_;
    MainViewServices services_;
    QSplitter* splitter_;
    SidebarView* sidebar_;
    QWidget* detailHost_;
    QToolBar* toolbar_;
    QMenu* editMenu_;
    std::unique_ptr<CanvasEditActions> editActions_;
    QPointer<BoardView> boardView_;
    QPointer<UnavailableView> unavailable_;
    SheetPresenter* switcher_ = nullptr;
    std::shared_ptr<Published<bool>> switcherFlag_;
    Observation currentObservation_;
    Observation boardsObservation_;
    Observation recordObservation_;
};

}  // namespace tesselwick
