/*
 * Builds the settings window and keeps its height at what the pane in front needs. showShared
 * makes or reuses the window; the constructor puts each pane in a scroll area, adds it as a tab,
 * and then listens for a change of tab and for layout requests from the panes. Both lead to
 * fitToCurrentPane, which counts on every tab page being a QScrollArea from scrolled().
 */
#include "Views/Settings/SettingsWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "System/SymbolIcons.h"
#include "Views/Settings/AIAppsSettingsPane.h"
#include "Views/Settings/GeneralSettingsPane.h"

namespace tesselwick {

namespace {

// The pane scrolls when the screen is shorter than it.
QScrollArea* scrolled(QWidget* pane) {
    auto* area = new QScrollArea;
    area->setWidget(pane);
    // The pane takes the width of the viewport, so its labels wrap and no sideways scrolling is
    // needed.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

}  // namespace

// Passes no MCP controller, so a window made this way has no "AI Apps" tab.
SettingsWindow* SettingsWindow::showShared(AppSettings& settings, AISettingsPane::Services ai,
                                           std::shared_ptr<Updates> updates) {
    return showShared(settings, Services{std::move(ai), std::move(updates), nullptr, nullptr});
}

SettingsWindow* SettingsWindow::showShared(AppSettings& settings, Services services) {
    // The arguments count only when a window is made; an open one keeps the settings and services
    // it started with. shared_ is a QPointer, so it turns null once the closed window is deleted
    // and the next call makes a new one.
    if (!shared_) shared_ = new SettingsWindow(settings, std::move(services));
    shared_->show();
    shared_->raise();
    shared_->activateWindow();
    return shared_;
}

SettingsWindow::SettingsWindow(AppSettings& settings, Services services)
    : QDialog(nullptr), tabs_(new QTabWidget) {
    setWindowTitle(tr("Tesselwick Settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);
    tabs_->addTab(scrolled(new GeneralSettingsPane(settings, std::move(services.updates))),
                  SymbolIcons::icon("gearshape"), tr("General"));
    tabs_->addTab(scrolled(new AISettingsPane(settings, std::move(services.ai))),
                  SymbolIcons::icon(SymbolIcons::kAIStars), tr("AI"));
    if (services.mcp)
        tabs_->addTab(scrolled(new AIAppsSettingsPane(settings, std::move(services.mcp))),
                      SymbolIcons::icon("point.3.connected.trianglepath.dotted"), tr("AI Apps"));
    // A section that shows or hides asks its pane for a new layout: the window follows.
    for (int index = 0; index < tabs_->count(); ++index)
        static_cast<QScrollArea*>(tabs_->widget(index))->widget()->installEventFilter(this);
    // Connected after the tabs are added, so filling them triggers no fitting; the constructor
    // fits once itself at the end.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { fitToCurrentPane(); });
    setFixedWidth(kWidth);
    fitToCurrentPane();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    // Requests from panes behind the current tab are ignored, since they don't affect the height;
    // they are measured when their tab is chosen.
    if (event->type() == QEvent::LayoutRequest && tabs_->currentWidget() &&
        watched == static_cast<QScrollArea*>(tabs_->currentWidget())->widget())
        fitToCurrentPane();
    // The event is only watched: it goes on to the pane, which still has to lay itself out.
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::fitToCurrentPane() {
    // Only the shown pane counts towards the height.
    for (int index = 0; index < tabs_->count(); ++index) {
        const auto policy = index == tabs_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        tabs_->widget(index)->setSizePolicy(QSizePolicy::Preferred, policy);
    }
    auto* area = static_cast<QScrollArea*>(tabs_->currentWidget());
    // heightForWidth is -1 for a pane whose layout doesn't depend on width; the size hint is used
    // then.
    const int paneHeight = area->widget()->heightForWidth(kWidth);
    const int wanted =
        (paneHeight > 0 ? paneHeight : area->widget()->sizeHint().height()) + tabs_->tabBar()->sizeHint().height() + 8;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : wanted;
    // A pane of 600 with a tab bar of 30 wants 638; if the screen offers 580, the window gets 580
    // and the pane scrolls.
    setFixedHeight(std::min(wanted, available));
}

}  // namespace tesselwick
