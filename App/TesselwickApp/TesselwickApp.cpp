/*
 * Carries the app from construction to quit. The constructor hooks the delegate and the lifecycle
 * handlers to accessors of this object, so the model and the updater are made when first asked
 * for. launch() then builds the model, tool window, MCP controller, preview panel and main window
 * in that order, because the later ones take the earlier ones. finish() runs once, from the caller
 * or the destructor, and takes down board, settings window, menus, main window, MCP and lifecycle
 * in turn. The context is held by reference and must outlive the object.
 */
#include "TesselwickApp/TesselwickApp.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include "MCP/MCPController.h"
#include "System/PreviewPanel.h"
#include "TesselwickApp/AppCommands.h"
#include "Views/IconPNG.h"
#include "Views/MainView.h"
#include "Views/WindowPlacement.h"
#include "Views/QtToolWindow.h"
#include "Views/Settings/SettingsWindow.h"

// Resources of a static library are registered by hand, outside any namespace.
static void registerAppIcon() { Q_INIT_RESOURCE(AppIcon); }

namespace tesselwick {

namespace {

constexpr int kMCPIconSide = 512;

}  // namespace

TesselwickApp::TesselwickApp(QApplication& application, AppContext& context)
    : application_(application),
      context_(context),
      delegate_(AppDelegate::Services{
          [this]() -> AppSettings& { return *context_.settings; },
          [this]() -> AppModel& { return model(); },
          [this]() -> SettingsEffects& { return *context_.effects; },
          [this] { updates(); },
          [this]() -> ShelfPort& { return *context_.shelf; },
          [this]() -> SystemLog& { return *context_.log; },
      }) {
    registerAppIcon();
    // Filled before any delegate service can run, since the Shelf accessor above dereferences this
    // pointer without a check.
    if (!context_.shelf) context_.shelf = std::make_shared<NoShelf>();
    context_.settings->attachEffects(context_.effects);
    lifecycle_ = std::make_unique<QtAppLifecycle>(
        application_, QtAppLifecycle::Handlers{[this] { delegate_.willTerminate(); },
                                               [this] { delegate_.willResignActive(); }});
}

TesselwickApp::~TesselwickApp() { finish(); }

QIcon TesselwickApp::icon() {
    registerAppIcon();
    return QIcon(QStringLiteral(":/org.tesselwick.Tesselwick.svg"));
}

AppModel& TesselwickApp::model() {
    if (!model_) model_ = context_.makeModel();
    return *model_;
}

// Stays null when the context has no factory, so callers must accept a null result.
std::shared_ptr<Updates> TesselwickApp::updates() {
    if (!updates_ && context_.makeUpdates) updates_ = context_.makeUpdates();
    return updates_;
}

void TesselwickApp::launch() {
    QApplication::setWindowIcon(icon());
    // The look is set before any window exists.
    delegate_.willFinishLaunching();
    model();
    // The callback reads window_ when called, not now: the window is made further down, and the
    // pointer reads null until then and again once the window is deleted.
    toolWindow_ = std::make_shared<QtToolWindow>([this]() -> QWidget* { return window_.data(); });
    if (context_.makeMCP) mcp_ = context_.makeMCP(model(), toolWindow_);
    installPreviewPanel();
    makeMainWindow();
    delegate_.didFinishLaunching();
    // A first start centres the window at its default size.
    if (!window_->restorePlacement()) placeCentred();
    window_->show();
}

void TesselwickApp::installPreviewPanel() {
    PreviewPanel& panel = PreviewPanel::shared();
    // The preview alone does not keep the app running.
    panel.setAttribute(Qt::WA_QuitOnClose, false);
    panel.setServices(context_.preview);
}

void TesselwickApp::makeMainWindow() {
    MainViewServices services;
    services.canvas = context_.canvas;
    services.settings = context_.settings;
    services.defaults = context_.defaults;
    // Must run before the pieces are copied on the next line, or the window would get the set
    // without what is installed here.
    if (context_.installPieces) context_.installPieces(model(), context_.pieces);
    services.pieces = context_.pieces;
    window_ = new MainView(model(), std::move(services));
    window_->setWindowIcon(icon());
    AppCommands::Services commands{
        AppCommandActions::Services{model(), *context_.settings, context_.shelf, context_.workspace, {}},
        [this]() -> CanvasView* {
            // Looked up afresh on each call, because the window or its board view may be absent at
            // that moment.
            BoardView* board = window_ ? window_->boardView() : nullptr;
            return board ? board->canvas() : nullptr;
        },
        [this] { showSettings(); },
        [this] { QMessageBox::about(window_, QStringLiteral("About Tesselwick"), QStringLiteral("Tesselwick")); }};
    // The unique_ptr is what deletes the menus: with the Qt parent cleared just below, deleting
    // the window leaves them alone, and finish() resets them itself.
    menus_ = std::make_unique<AppCommands>(*window_, window_->editMenu(), std::move(commands));
    // The window owns the menus as a child; this pointer only finds them.
    menus_->setParent(nullptr);
    if (context_.welcomeTour) menus_->setWelcomeTour(context_.welcomeTour);
    if (QAction* check = menus_->action(AppCommand::checkForUpdates)) new UpdateCommands(*check, updates());
}

// Runs at most once; placed_ is set before the screen lookup, so a try without a screen counts
// too. On a free area of 1920 by 1040 at the origin, a 1000 by 700 window lands at (460, 170).
void TesselwickApp::placeCentred() {
    if (placed_ || !window_) return;
    placed_ = true;
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame(QPoint(), window_->size());
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
    // On a screen lower than the default size the frame is fitted once known.
    WindowPlacement::fitOnceFramed(*window_);
}

void TesselwickApp::openURLs(const QStringList& urls) {
    std::vector<std::string> list;
    for (const QString& url : urls) list.push_back(url.toStdString());
    delegate_.openURLs(list);
}

void TesselwickApp::activate() {
    if (!window_) return;
    // show() alone would leave a minimized window minimized.
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TesselwickApp::showSettings() {
    SettingsWindow::Services services;
    services.ai = context_.aiSettings;
    // A clearer supplied by the context wins; this one only fills the gap.
    if (!services.ai.clearAnalysisCache)
        services.ai.clearAnalysisCache = [this] {
            // The store is looked up at the time of the click and may be null. A failure to clear
            // is swallowed here so that no exception escapes into Qt's event handling.
            if (const auto& store = model().store()) try {
                    store->clearSignalCache();
                } catch (const std::exception&) {
                }
        };
    services.updates = updates();
    services.mcp = mcp_ ? mcp_ : MCPController::shared();
    services.log = context_.log;
    SettingsWindow::showShared(*context_.settings, std::move(services));
}

void TesselwickApp::finish() {
    if (finished_) return;
    finished_ = true;
    // Tests the member instead of calling model(), which would create a model just to quit.
    if (model_)
        if (auto current = model_->current.get()) current->close();
    delete SettingsWindow::current();
    // The menus were built on a reference to the window, so they go before it.
    menus_.reset();
    // A window closed by hand kept its placement as it closed.
    if (window_ && window_->isVisible()) window_->keepPlacement();
    // The window has no parent to delete it. If it is already gone the pointer is null and the
    // delete does nothing.
    delete window_.data();
    if (mcp_) mcp_->shutdown();
    lifecycle_.reset();
}

}  // namespace tesselwick
