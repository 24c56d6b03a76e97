/*
 * Shows the board's current search as a scope chip, a summary line and a scrolling list, and turns
 * a click on a row into a selection on the canvas. Data flows one way: the board's observed values
 * change, refresh() reads them all again, and the model gets a freshly built list of entries. The
 * chip's and summary's buttons only tell the board to clear something, and the panel follows
 * through the same observers. The panel holds the board weakly, so its actions do nothing once the
 * board is gone.
 */
#include "Views/SearchResultsPanel.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Foundation/TextTrimming.h"
#include "Layout/PathComponents.h"
#include "Model/BoardController.h"
#include "System/SymbolIcons.h"
#include "Views/BoardView.h"
#include "Views/ElidedLabel.h"
#include "Views/SearchResultDelegate.h"
#include "Views/SidebarTexts.h"
#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

QToolButton* closeButton(QWidget* parent, const char* tooltip) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(SymbolIcons::icon("xmark.circle.fill", ViewStyle::secondary));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

std::string relatedHeading(const std::vector<std::string>& terms) {
    if (terms.empty()) return SidebarTexts::kRelated;
    std::string heading = SidebarTexts::kRelatedPrefix;
    // At most four terms are named, with a comma before each but the first: "tax" and "invoice"
    // give the prefix followed by "tax, invoice".
    for (std::size_t i = 0; i < std::min<std::size_t>(terms.size(), 4); ++i) heading += (i ? ", " : "") + terms[i];
    return heading;
}

}  // namespace

SearchResultsPanel::SearchResultsPanel(const std::shared_ptr<BoardController>& board,
                                       std::shared_ptr<ThumbnailProvider> thumbnails, QWidget* parent)
    : QWidget(parent), board_(board), model_(new SearchResultsModel(board, std::move(thumbnails), this)) {
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Both builders append to layout(), so the stack must already exist, and the order of these
    // calls is the order from top to bottom.
    buildScopeChip();
    buildSummaryRow();
    divider_ = new QWidget(this);
    divider_->setFixedHeight(1);
    divider_->setAutoFillBackground(true);
    InkFollower::follow(divider_, QPalette::Window, ViewStyle::hairline);
    stack->addWidget(divider_);

    list_ = new QListView(this);
    list_->setModel(model_);
    // A view does not take ownership of its delegate, so the delegate is made a child of the list
    // to be deleted with it.
    list_->setItemDelegate(new SearchResultDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list takes what the panel's height leaves; the panel sizes itself to the rows.
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    list_->setMinimumHeight(0);
    // The panel's material shows through the list.
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setStyleSheet("QListView { background: transparent; }");
    stack->addSpacing(kListPadding);
    stack->addWidget(list_, 1);
    stack->addSpacing(kListPadding);
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });
    ViewStyle::addShadow(*this, 0.12, 10, 3);

    // The generic parameter lets one callback serve observed values of different types. The
    // argument is ignored because refresh() reads everything from the board anyway.
    auto changed = [this](const auto&) { refresh(); };
    observations_.push_back(board->searchScope.observe(changed));
    observations_.push_back(board->searchText.observe(changed));
    observations_.push_back(board->filter.observe(changed));
    observations_.push_back(board->searchResults.observe(changed));
    observations_.push_back(board->contentMatches.observe(changed));
    observations_.push_back(board->relatedMatches.observe(changed));
    observations_.push_back(board->relatedTerms.observe(changed));
    observations_.push_back(board->similarSource.observe(changed));
    // The scope chip names a group that may be renamed or deleted.
    observations_.push_back(board->groupsRevision.observe(changed));
    // Fills the widgets from the board's present state, so the panel is right before any later
    // change.
    refresh();
}

void SearchResultsPanel::buildScopeChip() {
    scopeChip_ = new QWidget(this);
    scopeChip_->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    auto* row = new QHBoxLayout(scopeChip_);
    row->setContentsMargins(12, 8, 12, 0);
    row->setSpacing(6);
    row->addWidget(ViewParts::symbolLabel(scopeChip_, "scope", ViewStyle::secondary, 14));
    scopeLabel_ = new ElidedLabel(Qt::ElideMiddle, scopeChip_);
    row->addWidget(scopeLabel_, 1);
    clearScope_ = closeButton(scopeChip_, SidebarTexts::kSearchWholeBoard);
    row->addWidget(clearScope_);
    connect(clearScope_, &QToolButton::clicked, this, [this] {
        // The lock is taken at click time, as the board may have gone since the panel was built.
        if (auto board = board_.lock()) board->clearSearchScope();
    });
    layout()->addWidget(scopeChip_);
}

void SearchResultsPanel::buildSummaryRow() {
    summaryRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(summaryRow_);
    row->setContentsMargins(12, 8, 12, 8);
    summary_ = new ElidedLabel(Qt::ElideMiddle, summaryRow_);
    summary_->setFont(ViewStyle::font(ViewStyle::TextStyle::headline));
    row->addWidget(summary_, 1);
    closeSimilar_ = closeButton(summaryRow_, SidebarTexts::kClose);
    row->addWidget(closeSimilar_);
    connect(closeSimilar_, &QToolButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->clearSimilar();
    });
    layout()->addWidget(summaryRow_);
}

std::string SearchResultsPanel::summary(const BoardController& board) {
    // A search for similar files takes precedence over counts: the line names the source file, or
    // uses a fixed text when its card is gone or has no path.
    if (const auto& source = board.similarSource.get()) {
        const CanvasItem* card = board.document().find(*source);
        return SidebarTexts::kSimilarTo + (card && card->path ? lastPathComponent(*card->path) : SidebarTexts::kUnknownFile);
    }
    // The total counts ids, not rows, so it can exceed what the list shows: 120 name matches and
    // 60 content matches read as 180, while the list stops at 100 and 50.
    const std::size_t total =
        board.searchResults.get().size() + board.contentMatches.get().size() + board.relatedMatches.get().size();
    // A scope with neither text nor an active filter is a search not yet begun, so the line asks
    // for typing instead of reporting no matches. Text of spaces and tabs counts as none.
    if (board.searchScope.get() && trimmingSpacesAndTabs(board.searchText.get()).empty() &&
        !board.filter.get().isActive())
        return SidebarTexts::kTypeToSearchGroup;
    if (total == 0) return SidebarTexts::kNoMatches;
    if (total == 1) return SidebarTexts::kOneMatch;
    return std::to_string(total) + SidebarTexts::kMatchesSuffix;
}

std::vector<SearchResultsModel::Entry> SearchResultsPanel::entries(const BoardController& board) {
    using Entry = SearchResultsModel::Entry;
    using Kind = SearchResultsModel::Kind;
    std::vector<Entry> entries;
    // The limit bounds the ids looked at, not the rows added, so an id skipped within the limit is
    // not made up for by a later one.
    auto addRows = [&](const std::vector<UUID>& ids, std::size_t limit) {
        for (std::size_t i = 0; i < std::min(ids.size(), limit); ++i) {
            // Deleted cards, and items that are no files, have no row.
            const CanvasItem* card = board.document().find(ids[i]);
            if (card && card->path) entries.push_back({Kind::file, {}, ids[i]});
        }
    };
    auto addHeading = [&](const std::string& text) { entries.push_back({Kind::heading, QString::fromStdString(text), {}}); };
    addRows(board.searchResults.get(), kNameRows);
    if (!board.contentMatches.get().empty()) {
        addHeading(SidebarTexts::kInContents);
        addRows(board.contentMatches.get(), kContentRows);
    }
    if (!board.relatedMatches.get().empty()) {
        // For similar files the summary line already says what the rows are alike to, so they get
        // no heading of their own.
        if (!board.similarSource.get()) addHeading(relatedHeading(board.relatedTerms.get()));
        addRows(board.relatedMatches.get(), kRelatedRows);
    }
    return entries;
}

void SearchResultsPanel::refresh() {
    auto board = board_.lock();
    if (!board) return;
    const auto& scope = board->searchScope.get();
    scopeChip_->setVisible(scope.has_value());
    if (scope) {
        // The group is looked up by id on each refresh, so a new name shows at once, and a group
        // that is gone or has no text falls back to the untitled text.
        const CanvasItem* group = board->document().find(*scope);
        const std::string name = group && group->text ? *group->text : SidebarTexts::kUntitled;
        scopeLabel_->setText(QString::fromStdString(SidebarTexts::kScopePrefix + name + SidebarTexts::kScopeSuffix));
    }
    summary_->setText(QString::fromStdString(summary(*board)));
    closeSimilar_->setVisible(board->similarSource.get().has_value());
    model_->setEntries(entries(*board));
    // The number of rows changed, and with it sizeHint(). A BoardView parent is also asked
    // directly to place its overlays again. This is skipped while the panel is not visible, which
    // includes the refresh made by the constructor.
    updateGeometry();
    if (auto* view = dynamic_cast<BoardView*>(parentWidget()); view && isVisible()) view->layoutOverlays();
}

void SearchResultsPanel::activate(int row) {
    auto board = board_.lock();
    // path() refuses headings, rows out of range and cards that are gone, so the row is a valid
    // position in entries() below.
    if (!board || !model_->path(row)) return;
    // The id is copied, so it stays good even if the entries are replaced while the board handles
    // the selection.
    const UUID id = model_->entries()[static_cast<std::size_t>(row)].id;
    board->setSelection(IDSet{id});
    if (auto canvas = board->canvas()) canvas->focus(id);
}

// Adds up the heights the delegate's sizeHint() gives for each kind. The two must stay in step, or
// the panel would end up too tall or cut off its last rows.
int SearchResultsPanel::listContentHeight() const {
    int height = 0;
    for (const auto& entry : model_->entries())
        height += entry.kind == SearchResultsModel::Kind::heading ? SearchResultDelegate::headingHeight()
                                                                  : SearchResultDelegate::rowHeight();
    return height;
}

// As tall as the header and every row, up to the cap; the list scrolls beyond.
QSize SearchResultsPanel::sizeHint() const {
    // With a summary row of 34, the divider's 1, paddings of 8 and ten rows of 39, the height
    // comes to 433 and is capped at 420.
    int height = summaryRow_->sizeHint().height() + divider_->height() + 2 * kListPadding + listContentHeight();
    // isHidden() is asked rather than !isVisible(), because a child is not visible either while
    // its parent has yet to be shown, and the chip's height would then be left out.
    if (!scopeChip_->isHidden()) height += scopeChip_->sizeHint().height();
    return {kWidth, std::min(height, kMaximumHeight)};
}

// The panel draws its own background, and the list above it is transparent, so the rounded shape
// and its material show through behind the rows.
void SearchResultsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewStyle::material(palette()));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

}  // namespace tesselwick
