/*
 * Builds the menu bar's menus from the appMenus() table and routes each chosen item to its effect.
 * The constructor makes the actions object, then the menus, then the observers, because observing
 * looks up actions that building the menus has registered. A triggered item reaches run() with its
 * command and argument, and run() calls an AppCommandActions step, a service callback, the canvas
 * or a window. In the other direction, changes in the model, settings and shelf update an item's
 * enabled state, check mark or title. The update item is driven by a separate small object tied to
 * that item.
 */
#include "TesselwickApp/AppCommands.h"

#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "Canvas/CanvasView.h"
#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/ShelfPort.h"
#include "Model/Updates.h"
#include "Views/ShortcutText.h"

namespace tesselwick {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

constexpr std::string_view kShowShelf = "Show Shelf";
constexpr std::string_view kHideShelf = "Hide Shelf";
constexpr std::string_view kEdit = "Edit";

// The window the user is in: the active one, else the main window.
QWidget* keyWindow(QMainWindow& main) {
    // Qt reports no active window while none of the program's windows has focus; Close and
    // Minimize then act on the main window.
    QWidget* active = QApplication::activeWindow();
    return active ? active : &main;
}

}  // namespace

AppCommands::AppCommands(QMainWindow& window, QMenu* editMenu, Services services)
    : QObject(&window), window_(window), services_(std::move(services)) {
    // A copy, because observe() and the show methods go on reading services_.actions after this
    // one has been moved away.
    AppCommandActions::Services actions = services_.actions;
    // Reads tour_ when the callback runs, not now, so setWelcomeTour() may be called after
    // construction; until then the callback does nothing.
    actions.welcomeTour = [this](const std::shared_ptr<BoardController>& board) {
        if (tour_) tour_(board);
    };
    actions_ = std::make_unique<AppCommandActions>(std::move(actions));
    QAction* edit = editMenu ? editMenu->menuAction() : nullptr;
    // Without an Edit menu, every menu is appended in table order. With one, the earlier menus are
    // each inserted directly before Edit, so A and then B still read A, B, Edit.
    bool beforeEdit = edit != nullptr;
    for (const AppMenu& menu : appMenus()) {
        // The menus after File follow the window's Edit menu.
        if (menu.title == "View") beforeEdit = false;
        menus_.push_back(addMenu(menu, beforeEdit ? edit : nullptr));
    }
    observe();
}

AppCommands::~AppCommands() = default;

QMenu* AppCommands::addMenu(const AppMenu& menu, QAction* before) {
    // The window is the parent and deletes the menu, since a menu bar takes no ownership of a menu
    // added this way. The object name holds the plain title that menu() compares with.
    auto* created = new QMenu(text(menu.title), &window_);
    created->setObjectName(text(menu.title));
    if (before) {
        window_.menuBar()->insertMenu(before, created);
    } else {
        window_.menuBar()->addMenu(created);
    }
    addItems(*created, menu.items);
    return created;
}

// Calls itself for submenus, so nested items are registered in byCommand_ just like top-level
// ones. The pair of command and argument must be unique: a second item with the same pair would
// replace the first in action() lookups.
void AppCommands::addItems(QMenu& menu, const std::vector<AppMenuItem>& items) {
    // Made at the first appearance item and shared by the rest of this call, so only appearance
    // items of the same menu exclude each other.
    QActionGroup* appearances = nullptr;
    for (const AppMenuItem& item : items) {
        switch (item.kind) {
        case AppMenuItem::Kind::separator:
            menu.addSeparator();
            break;
        case AppMenuItem::Kind::submenu: {
            QMenu* sub = menu.addMenu(text(item.title));
            sub->setObjectName(text(item.title));
            addItems(*sub, item.items);
            break;
        }
        case AppMenuItem::Kind::item: {
            QAction* action = menu.addAction(text(item.title));
            if (!item.shortcut.empty()) action->setShortcut(shortcutKeys(item.shortcut));
            // Copied out so that the slot below holds plain values and does not depend on the
            // table's item staying alive.
            const AppCommand command = item.command;
            const int argument = item.argument;
            if (command == AppCommand::appearance) {
                if (!appearances) appearances = new QActionGroup(&menu);
                action->setCheckable(true);
                appearances->addAction(action);
            }
            if (command == AppCommand::settings) action->setMenuRole(QAction::PreferencesRole);
            if (command == AppCommand::quit) {
                action->setMenuRole(QAction::QuitRole);
                // Quitting works from every window, the Shelf and Settings too.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            connect(action, &QAction::triggered, this, [this, command, argument] { run(command, argument); });
            byCommand_[{command, argument}] = action;
            break;
        }
        }
    }
}

// Finds top-level menus only, as submenus are not kept in menus_. Edit is not made here, so it is
// looked up on the menu bar, with the mnemonic mark removed: "&Edit" matches "Edit".
QMenu* AppCommands::menu(std::string_view title) const {
    for (QMenu* menu : menus_)
        if (menu->objectName() == text(title)) return menu;
    if (title == kEdit)
        for (QAction* action : window_.menuBar()->actions())
            if (action->menu() && action->text().remove('&') == text(kEdit)) return action->menu();
    return nullptr;
}

// The argument is part of the key: an item registered with argument 2 is not found by
// action(command), which looks for 0.
QAction* AppCommands::action(AppCommand command, int argument) const {
    auto found = byCommand_.find({command, argument});
    return found == byCommand_.end() ? nullptr : found->second;
}

// Asks for the canvas at each call instead of keeping a pointer, because the open board can
// change. With no provider or no open board the step is skipped.
void AppCommands::runOnCanvas(const std::function<void(CanvasView&)>& step) {
    if (!services_.canvas) return;
    if (CanvasView* canvas = services_.canvas()) step(*canvas);
}

// The argument is an enum value carried as an int for the commands that cast it back, so the menu
// table must hold valid values of that enum; the other commands ignore it. There is no default
// label, which lets compiler warnings point out a command that has no case.
void AppCommands::run(AppCommand command, int argument) {
    AppCommandActions& act = *actions_;
    switch (command) {
    case AppCommand::about: if (services_.about) services_.about(); return;
    case AppCommand::checkForUpdates: return;  // UpdateCommands runs it
    case AppCommand::settings: if (services_.showSettings) services_.showSettings(); return;
    case AppCommand::quit: QCoreApplication::quit(); return;
    case AppCommand::newBoard: act.newBoard(); return;
    case AppCommand::addFolder: act.addFolder(); return;
    case AppCommand::goToBoard: act.goToBoard(); return;
    case AppCommand::closeWindow: keyWindow(window_)->close(); return;
    case AppCommand::minimize: keyWindow(window_)->showMinimized(); return;
    case AppCommand::appearance: act.setAppearance(static_cast<AppAppearance>(argument)); return;
    case AppCommand::welcomeTour: act.welcomeTour(); return;
    case AppCommand::tool: act.selectTool(static_cast<CanvasTool>(argument)); return;
    case AppCommand::zoomIn: act.zoomBy(AppCommandActions::kZoomInFactor); return;
    case AppCommand::zoomOut: act.zoomBy(AppCommandActions::kZoomOutFactor); return;
    case AppCommand::zoomToFit: act.zoomToFit(); return;
    case AppCommand::zoomToSelection: runOnCanvas([](CanvasView& canvas) { canvas.zoomToSelection(); }); return;
    case AppCommand::actualSize: runOnCanvas([](CanvasView& canvas) { canvas.setZoom(1); }); return;
    case AppCommand::open: act.openSelection(); return;
    case AppCommand::quickLook: runOnCanvas([](CanvasView& canvas) { canvas.quickLookSelection(); }); return;
    case AppCommand::reveal: act.revealSelection(); return;
    case AppCommand::findSimilar: act.findSimilar(); return;
    case AppCommand::pinToShelf: act.pinToShelf(); return;
    case AppCommand::toggleShelf: act.toggleShelf(); return;
    case AppCommand::moveToTrash: act.moveSelectionToTrash(); return;
    case AppCommand::groupIntoRegion: act.groupIntoRegion(); return;
    case AppCommand::toggleCollapse: act.toggleCollapse(); return;
    case AppCommand::history: act.showHistory(); return;
    case AppCommand::bringToFront: act.bringToFront(); return;
    case AppCommand::align: act.align(static_cast<Alignment>(argument)); return;
    case AppCommand::distribute: act.distribute(static_cast<DistributeAxis>(argument)); return;
    case AppCommand::layOutBy: act.layOutBy(static_cast<LayoutStrategy>(argument)); return;
    case AppCommand::organizeByMap: act.organizeByMap(); return;
    case AppCommand::sortInbox: act.sortInbox(); return;
    }
}

// Sets each state once directly and repeats the same step on every change, so the first display
// and later ones cannot differ.
void AppCommands::observe() {
    AppModel& model = services_.actions.model;
    if (QAction* add = action(AppCommand::addFolder)) {
        add->setEnabled(actions_->canAddFolder());
        observations_.push_back(
            model.current.observe([this, add](const auto&) { add->setEnabled(actions_->canAddFolder()); }));
    }
    showAppearance();
    observations_.push_back(
        services_.actions.settings.appearance.observe([this](const AppAppearance&) { showAppearance(); }));
    showShelf();
    if (services_.actions.shelf)
        observations_.push_back(services_.actions.shelf->observeChanges([this] { showShelf(); }));
}

// Checking one action unchecks the others through their exclusive group. setChecked() does not
// emit triggered, so showing the setting here never runs the appearance command again.
void AppCommands::showAppearance() {
    const AppAppearance current = services_.actions.settings.appearance.get();
    if (QAction* chosen = action(AppCommand::appearance, static_cast<int>(current))) chosen->setChecked(true);
}

// The title says what choosing the item will do: "Hide Shelf" while the shelf is visible,
// otherwise "Show Shelf", also when there is no shelf at all.
void AppCommands::showShelf() {
    QAction* toggle = action(AppCommand::toggleShelf);
    if (!toggle) return;
    const bool visible = services_.actions.shelf && services_.actions.shelf->isVisible();
    toggle->setText(text(visible ? kHideShelf : kShowShelf));
}

// The item is the parent, so this object ends with it.
UpdateCommands::UpdateCommands(QAction& item, std::shared_ptr<Updates> updates)
    : QObject(&item), updates_(std::move(updates)) {
    item.setEnabled(updates_ && updates_->canCheck.get());
    if (!updates_) return;
    observation_ = updates_->canCheck.observe([&item](const bool& can) { item.setEnabled(can); });
    connect(&item, &QAction::triggered, this, [this] { updates_->checkForUpdates(); });
}

}  // namespace tesselwick
