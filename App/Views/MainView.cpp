/*
 * Sets the sidebar beside one detail widget, either the open board's view or a message page, and
 * swaps that widget as the model's current board changes. Such a change arrives in
 * refreshDetail(), which builds the new widget, has setDetail() clear away the old one, and only
 * then updates boardView_ and unavailable_. Changes of the board list or of the open board's
 * record lead only to refreshTitle(). The window's placement is restored on request and kept at
 * each close, both only when defaults were supplied.
 */
#include "Views/MainView.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "Model/AppModel.h"
#include "Views/BoardView.h"
#include "Views/DataText.h"
#include "Views/PresenceRules.h"
#include "Views/SheetPresenter.h"
#include "Views/SidebarView.h"
#include "Views/UnavailableView.h"
#include "Views/WindowPlacement.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

// The model is held by reference and must outlive the window. Members are initialised in the order
// the header declares them, so services_ and splitter_ are ready when the sidebar and the detail
// host use them.
MainView::MainView(AppModel& app, MainViewServices services, QWidget* parent)
    : QMainWindow(parent), app_(app), services_(std::move(services)), splitter_(new QSplitter(Qt::Horizontal, this)),
      sidebar_(new SidebarView(app, services_.defaults, services_.pieces, services_.canvas.loop, splitter_)), detailHost_(new QWidget(splitter_)),
      toolbar_(new QToolBar(this)), editMenu_(menuBar()->addMenu(WindowTexts::kEditMenu)) {
    resize(kDefaultWidth, kDefaultHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    toolbar_->setObjectName("boardToolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    addToolBar(toolbar_);
    // The Edit menu acts on the open board's canvas.
    editActions_ = std::make_unique<CanvasEditActions>(this, [this]() -> CanvasView* {
        return boardView_ ? boardView_->canvas() : nullptr;
    });
    editActions_->addTo(*editMenu_);
    editActions_->enableKeys();
    auto* host = new QVBoxLayout(detailHost_);
    host->setContentsMargins(0, 0, 0, 0);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detailHost_);
    splitter_->setCollapsible(0, false);
    splitter_->setCollapsible(1, false);
    // Only the detail side has a stretch factor, so widening the window widens the board and
    // leaves the sidebar as it was.
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({SidebarView::kIdealWidth, kDefaultWidth - SidebarView::kIdealWidth});
    setCentralWidget(splitter_);

    // The flag lives in the model, which outlives the window.
    switcherFlag_ = std::shared_ptr<Published<bool>>(&app_.showQuickSwitcher, [](Published<bool>*) {});
    // Without a quick switcher piece no sheet is made, and switcherSheet() returns null.
    if (services_.pieces.quickSwitcher)
        switcher_ = new SheetPresenter(this, switcherFlag_, services_.pieces.quickSwitcher);

    currentObservation_ = app_.current.observe([this](const auto&) { refreshDetail(); });
    boardsObservation_ = app_.boards.observe([this](const auto&) { refreshTitle(); });
    refreshDetail();
}

// The observations go first, so no late change can refresh a window being torn down. The board
// view is deleted by hand because QWidget would delete its children only after this class's
// members, such as services_ and the edit actions, are gone.
MainView::~MainView() {
    currentObservation_ = {};
    boardsObservation_ = {};
    recordObservation_ = {};
    delete boardView_.data();
}

// Must run before boardView_ and unavailable_ are reassigned, since it finds the old widget
// through them.
void MainView::setDetail(QWidget* detail) {
    // The old board's canvas ends its text editing as it goes. Nothing inside
    // a board view opens another board, so it goes at once.
    if (boardView_ && boardView_.data() != detail) delete boardView_.data();
    // The empty state's own button got us here: it goes later.
    if (unavailable_ && unavailable_.data() != detail) {
        // Deletion waits for the event loop, so the page is hidden now to keep it from sharing the
        // layout with its successor.
        unavailable_->hide();
        unavailable_->deleteLater();
    }
    if (detail) detailHost_->layout()->addWidget(detail);
}

void MainView::refreshDetail() {
    const auto& current = app_.current.get();
    // The previous board's record is let go before the new one is observed, so the title follows
    // only the current board.
    recordObservation_ = {};
    if (current) recordObservation_ = current->record.observe([this](const auto&) { refreshTitle(); });
    refreshTitle();
    switch (PresenceRules::detail(current != nullptr, app_.storeError().has_value())) {
    case PresenceRules::Detail::board: {
        // The same board published again keeps its view; building another would throw away the
        // canvas and its state.
        if (boardView_ && boardView_->boardID() == current->record.get().id) return;
        auto* view = new BoardView(current, BoardViewContext{app_, services_.canvas, services_.settings, services_.pieces,
                                                             toolbar_},
                                   detailHost_);
        setDetail(view);
        boardView_ = view;
        // The old page may still be alive awaiting its deferred deletion, so the pointer would not
        // clear itself yet.
        unavailable_ = nullptr;
        return;
    }
    case PresenceRules::Detail::empty: {
        auto* view = new UnavailableView("square.dashed", WindowTexts::kNoBoardTitle, WindowTexts::kNoBoardDescription,
                                         WindowTexts::kNewBoard,
                                         [this] { app_.createBoard(WindowTexts::kUntitledBoard, {}); }, detailHost_);
        setDetail(view);
        unavailable_ = view;
        boardView_ = nullptr;
        return;
    }
    case PresenceRules::Detail::error: {
        // Reading the error's text relies on PresenceRules answering error only when the store
        // error is set.
        auto* view = new UnavailableView("exclamationmark.triangle", WindowTexts::kLibraryErrorTitle,
                                         QString::fromStdString(*app_.storeError()), {}, {}, detailHost_);
        setDetail(view);
        unavailable_ = view;
        boardView_ = nullptr;
        return;
    }
    }
}

void MainView::refreshTitle() {
    const auto& current = app_.current.get();
    setWindowTitle(current ? DataText::windowTitle(current->record.get().name) : QString(WindowTexts::kAppName));
}

// Runs each time the window is shown, not only the first time, so windowShown has to bear repeated
// calls.
void MainView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (services_.pieces.windowShown) services_.pieces.windowShown(this);
}

bool MainView::restorePlacement() {
    return services_.defaults && WindowPlacement::restore(*this, *services_.defaults);
}

void MainView::keepPlacement() {
    if (services_.defaults) WindowPlacement::keep(*this, *services_.defaults);
}

void MainView::closeEvent(QCloseEvent* event) {
    keepPlacement();
    QMainWindow::closeEvent(event);
}

}  // namespace tesselwick
