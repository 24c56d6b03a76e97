/*
 * Lays a board's canvas and its floating overlays over one another, puts the board's controls into
 * the window's toolbar and ties two sheets to flags of the controller. Changes in the observed
 * values run refreshPresence, which decides what is visible, refits the status text and ends in
 * layoutOverlays. The bars call layoutOverlays directly when their content changes. The controller
 * is held weakly, so a resize after it has gone still places the overlays. Observers are attached
 * last in the constructor, once the widgets they touch exist.
 */
#include "Views/BoardView.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <QToolBar>
#include <QVBoxLayout>

#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Views/BoardToolbar.h"
#include "Views/DataText.h"
#include "Views/InboxBar.h"
#include "Views/MaterialCapsule.h"
#include "Views/OrganizeBar.h"
#include "Views/PresenceRules.h"
#include "Views/SheetPresenter.h"
#include "Views/ViewParts.h"
#include "Views/ViewStyle.h"
#include "Views/ZoomControl.h"

namespace tesselwick {

namespace {

// A flag of the controller, held weakly through the controller.
std::weak_ptr<Published<bool>> flagOf(const std::shared_ptr<BoardController>& board, Published<bool>& flag) {
    // The aliasing constructor shares ownership with the controller but points at its flag, so the
    // weak pointer expires together with the controller.
    return std::shared_ptr<Published<bool>>(board, &flag);
}

}  // namespace

BoardView::BoardView(const std::shared_ptr<BoardController>& board, BoardViewContext context, QWidget* parent)
    : QWidget(parent), board_(board), boardID_(board->record.get().id), loop_(context.canvas.loop) {
    // Created before the overlays, because later siblings lie above earlier ones. The canvas and
    // the zoom control get the same hud_.
    canvas_ = new CanvasView(board, hud_, context.canvas, this);
    if (auto settings = context.settings) {
        // The settings are read at each call, so a changed setting takes effect without a new
        // canvas; the lambdas share ownership of the settings.
        canvas_->setPinchGroups([settings] { return settings->pinchGroups.get(); });
        canvas_->setGroupAnimation([settings] { return settings->groupAnimation.get(); });
    }
    buildOverlays(board, context.pieces);

    if (context.toolbar) {
        windowToolbar_ = context.toolbar;
        toolbar_ = new BoardToolbar(context.app, context.settings, board_, context.toolbar);
        toolbar_->setBoardWidget(canvas_);
        // The action is kept because a QToolBar gives up an added widget through its action.
        toolbarAction_ = context.toolbar->addWidget(toolbar_);
    }
    const WindowPieces& pieces = context.pieces;
    // The factory holds the maker by copy, since the context ends with this constructor, and the
    // board weakly, so it yields no sheet once the board has gone.
    if (pieces.aiSortRules)
        rulesSheet_ = new SheetPresenter(this, flagOf(board, board->showAISortRules),
                                         [board = board_, make = pieces.aiSortRules](QWidget* parent) {
                                             auto live = board.lock();
                                             return live ? make(live, parent) : nullptr;
                                         });
    if (pieces.history)
        historySheet_ = new SheetPresenter(this, flagOf(board, board->showHistory),
                                           [board = board_, make = pieces.history](QWidget* parent) {
                                               auto live = board.lock();
                                               return live ? make(live, parent) : nullptr;
                                           });
    observe(board);
    refreshPresence();
}

BoardView::~BoardView() {
    // An edit in progress is committed before its canvas goes.
    if (canvas_) canvas_->endTextEditing();
    // Left to QWidget, the canvas would be deleted only after this class's members were destroyed.
    // The null afterwards makes layoutOverlays skip it.
    delete canvas_;
    canvas_ = nullptr;
    observations_.clear();
    releaseToolbar();
}

// Can run twice, since the destructor calls it too: the first run clears the pointers, and the
// second finds nothing to do.
void BoardView::releaseToolbar() {
    // If the window's toolbar was destroyed first, the action it owned went with it; the tracked
    // pointer is then null and the stale action is not used.
    if (windowToolbar_ && toolbarAction_) windowToolbar_->removeAction(toolbarAction_);
    toolbarAction_ = nullptr;
    if (toolbar_) {
        toolbar_->hide();
        // Hidden at once but deleted from the event loop, so a toolbar event still being handled
        // can finish.
        toolbar_->deleteLater();
    }
    toolbar_ = nullptr;
}

// The order of creation is the stacking order, from the glow at the bottom to the status capsule
// on top. Each window piece is optional, and its pointer stays null when it has no maker.
void BoardView::buildOverlays(const std::shared_ptr<BoardController>& board, const WindowPieces& pieces) {
    if (pieces.guideGlow) glow_ = pieces.guideGlow(board, this);
    if (pieces.emptyBoard) emptyBoard_ = pieces.emptyBoard(board, this);
    if (pieces.searchResultsPanel) searchPanel_ = pieces.searchResultsPanel(board, this);

    organize_ = new OrganizeBar(board_, loop_, this);
    organize_->contentChanged = [this] { layoutOverlays(); };

    zoomStack_ = new PassThroughStack(this);
    auto* stack = new QVBoxLayout(zoomStack_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    // The stack keeps the size its content asks for, growing and shrinking with the guide card.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    if (pieces.guideCard) {
        guideCard_ = pieces.guideCard(board, zoomStack_);
        if (guideCard_) stack->addWidget(guideCard_, 0, Qt::AlignRight);
    }
    zoom_ = new ZoomControl(hud_, board_, zoomStack_);
    stack->addWidget(zoom_, 0, Qt::AlignRight);

    inbox_ = new InboxBar(board_, this);
    inbox_->contentChanged = [this] { layoutOverlays(); };

    status_ = new MaterialCapsule(6, QMargins(10, 6, 10, 6), this);
    status_->row()->addWidget(
        ViewParts::symbolLabel(status_, "arrow.triangle.2.circlepath", ViewStyle::primary, 14));
    statusText_ = ViewParts::plainLabel(status_);
    statusText_->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    status_->row()->addWidget(statusText_);
}

void BoardView::observe(const std::shared_ptr<BoardController>& board) {
    // The generic parameter lets one callback serve observed values of different types.
    auto refresh = [this](const auto&) { refreshPresence(); };
    observations_.push_back(board->searchText.observe(refresh));
    observations_.push_back(board->filter.observe(refresh));
    observations_.push_back(board->similarSource.observe(refresh));
    observations_.push_back(board->searchScope.observe(refresh));
    observations_.push_back(board->isEmpty.observe(refresh));
    observations_.push_back(board->record.observe(refresh));
    observations_.push_back(board->scanStatus.observe(refresh));
    observations_.push_back(board->indexingStatus.observe(refresh));
}

void BoardView::refreshPresence() {
    auto board = board_.lock();
    if (!board) return;
    if (searchPanel_) searchPanel_->setVisible(PresenceRules::showsSearchPanel(*board));
    if (emptyBoard_)
        emptyBoard_->setVisible(PresenceRules::showsEmptyBoard(board->isEmpty.get(), board->record.get()));
    auto status = PresenceRules::statusText(board->scanStatus.get(), board->indexingStatus.get());
    status_->setVisible(status.has_value());
    if (status) fitStatus(*status);
    // Drops the cached size so that adjustSize and the placement below measure the new text.
    status_->row()->invalidate();
    status_->adjustSize();
    layoutOverlays();
}

void BoardView::layoutOverlays() {
    const QRect area = rect();
    if (canvas_) canvas_->setGeometry(area);
    if (glow_) glow_->setGeometry(area);
    auto place = [](QWidget* widget, QPoint topLeft, QSize size) {
        // An invalid size hint of -1 by -1 becomes 0 by 0.
        if (widget) widget->setGeometry(QRect(topLeft, size.expandedTo(QSize(0, 0))));
    };
    if (emptyBoard_) {
        QSize size = emptyBoard_->sizeHint().boundedTo(area.size());
        // In an area of 800 by 600 the centre is (399, 299), so a 200 by 100 widget starts at
        // (299, 249).
        place(emptyBoard_, area.center() - QPoint(size.width() / 2, size.height() / 2), size);
    }
    organize_->setAvailableWidth(area.width() - 2 * kBarSideMargin);
    // The widths are set before the size hints are read. A new width makes the Inbox bar report a
    // content change, which enters this method again; that inner call passes the same width, which
    // the bar ignores, so the nesting stops there.
    inbox_->setAvailableWidth(area.width() - 2 * kBarSideMargin);
    QSize size = inbox_->sizeHint();
    const QRect inbox(QPoint((area.width() - size.width()) / 2, kInboxBarAbove), size.expandedTo(QSize(0, 0)));
    place(inbox_, inbox.topLeft(), inbox.size());
    // An empty rectangle, from a hidden bar or one without size, means that nothing is in the
    // panel's way.
    if (searchPanel_) placeSearchPanel(inbox_->isHidden() ? QRect() : inbox);
    size = organize_->sizeHint();
    // A positive entry offset lowers the bar: 30.4 rounds to 30, below becomes 18 - 30 = -12, and
    // the bar ends 12 pixels past the bottom edge.
    const int below = kOrganizeBarBelow - static_cast<int>(std::lround(organize_->entryOffset()));
    place(organize_, QPoint((area.width() - size.width()) / 2, area.height() - below - size.height()), size);
    size = zoomStack_->sizeHint();
    place(zoomStack_, QPoint(area.width() - kZoomStackMargin - size.width(), area.height() - kZoomStackMargin - size.height()),
          size);
    size = status_->sizeHint();
    place(status_, QPoint(kStatusMargin, kStatusMargin), size);
}

void BoardView::placeSearchPanel(const QRect& inbox) {
    // At its corner, unless the Inbox bar would lie over it there: then below the bar.
    const QRect area = rect();
    const int width = std::max(std::min(searchPanel_->sizeHint().width(), area.width() - 2 * kSearchPanelMargin), 0);
    // QRect::right() is one less than left plus width, hence the + 1. In a view 600 wide, a panel
    // 300 wide starts at 600 - 12 - 300 = 288. Only the horizontal extent is used, so the height
    // of 1 is arbitrary.
    const QRect corner(area.right() + 1 - kSearchPanelMargin - width, kSearchPanelMargin, width, 1);
    // Both start 12 from the top, so comparing columns is enough. An Inbox bar over columns 200 to
    // 399 meets a panel starting at 288; with its bottom at 51, the panel's top moves to 51 + 1 +
    // 12 = 64.
    const bool meets = !inbox.isEmpty() && inbox.left() - kSearchPanelMargin <= corner.right() &&
                       inbox.right() + kSearchPanelMargin >= corner.left();
    const int top = meets ? inbox.bottom() + 1 + kSearchPanelMargin : kSearchPanelMargin;
    // Keeps the margin free at the bottom; in a view too low for that the result is negative and
    // becomes 0 below.
    const int height = std::min(searchPanel_->sizeHint().height(), area.height() - top - kSearchPanelMargin);
    searchPanel_->setGeometry(QRect(corner.left(), top, width, std::max(height, 0)));
}

// The text gets the width the capsule leaves for it when the capsule keeps its margin on both
// sides of the view.
void BoardView::fitStatus(const std::string& status) {
    const int room = status_->roomFor(statusText_, width() - 2 * kStatusMargin);
    ViewParts::fitText(statusText_, DataText::singleLine(status), room);
}

void BoardView::resizeEvent(QResizeEvent*) {
    // The status line wraps within the new width.
    if (board_.lock())
        refreshPresence();
    else
        layoutOverlays();
}

// Needs only the controller, so the toolbar can call it without a view. Without a match the
// selection stays as it was; otherwise the match replaces it, and the canvas moves to it if the
// board has one.
void BoardView::submitSearch(BoardController& board) {
    auto target = PresenceRules::searchSubmitTarget(board.searchResults.get(), board.contentMatches.get(),
                                                    board.relatedMatches.get());
    if (!target) return;
    const UUID id = *target;
    board.setSelection(IDSet{id});
    if (auto canvas = board.canvas()) canvas->focus(id);
}

}  // namespace tesselwick
