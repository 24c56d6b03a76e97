/*
 * Shows a popup with a search field over a list of boards, and opens the chosen board or creates
 * one named after the query. Typed text and changes of the board list both end in refresh, which
 * recomputes the matches, hands them to the row model and resets it. The model borrows the board
 * list and the match indices instead of copying them, so both must belong together whenever rows
 * are read. The keyboard focus stays in the field, whose event filter moves the highlight; Return
 * and a click both go through activateRow.
 */
#include "Views/QuickSwitcher.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "Model/AppModel.h"
#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/SheetTexts.h"
#include "Views/ViewParts.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

// The switcher's rows, read from its state only for the rows on screen.
class SwitcherRows : public QAbstractListModel {
public:
    enum Role { detailRole = Qt::UserRole + 1, symbolRole };

    // Borrowed from the app's published list and from the switcher's matches; the model owns
    // neither. Whoever changes them calls reset afterwards.
    const std::vector<BoardRecord>* boards = nullptr;
    const std::vector<std::size_t>* matched = nullptr;
    bool create = false;
    QString createTitle;
    std::optional<UUID> openBoard;
    // Not a selection of the view: the delegate reads this row number when it paints.
    int highlighted = 0;

    void reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat, so a valid parent has no rows; without matches set there are none
        // either.
        if (parent.isValid() || !matched) return 0;
        return static_cast<int>(matched->size()) + (create ? 1 : 0);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const auto row = static_cast<std::size_t>(index.row());
        // The create row follows the matches: with three matches, rows 0 to 2 are boards and row 3
        // creates one.
        const bool isCreate = row == matched->size();
        if (role == symbolRole) return isCreate ? QStringLiteral("plus") : QStringLiteral("square.grid.2x2");
        if (isCreate) return role == Qt::DisplayRole ? QVariant(createTitle) : QVariant();
        const BoardRecord& board = (*boards)[(*matched)[row]];
        if (role == Qt::DisplayRole) return DataText::singleLine(board.name);
        // Boards other than the open one get an empty detail, for which the delegate reserves no
        // space.
        if (role == detailRole)
            return openBoard && board.id == *openBoard ? QString(SheetTexts::kOpenDetail) : QString();
        return {};
    }
};

namespace {

// The list padded inside its scroll area.
class PaddedList : public QListView {
public:
    using QListView::QListView;
    using QListView::setViewportMargins;
};

// One row: the symbol in its frame, the title, the detail at the trailing
// edge, on the highlight's rounded rectangle; the gap to the next row is part
// of the row, so every point of the list belongs to one.
class SwitcherRowDelegate : public QStyledItemDelegate {
public:
    SwitcherRowDelegate(const SwitcherRows& rows, QObject* parent) : QStyledItemDelegate(parent), rows_(rows) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The text height is raised to at least 16 so that the 14-pixel symbol fits. The width of
        // 1 is nominal, as a vertical list view stretches its rows to the viewport.
        const int text = QFontMetrics(ViewStyle::font(ViewStyle::TextStyle::body)).height();
        return {1, std::max(text, 16) + 2 * QuickSwitcher::kRowVerticalPadding +
                                           QuickSwitcher::kRowSpacing};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The gap belongs to the row for clicks, but the highlight and the content leave it free.
        const QRect row = option.rect.adjusted(0, 0, 0, -QuickSwitcher::kRowSpacing);
        const QPalette& palette = option.palette;
        if (index.row() == rows_.highlighted) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(row), QuickSwitcher::kRowCornerRadius, QuickSwitcher::kRowCornerRadius);
            painter->fillPath(shape, ViewStyle::withAlpha(ViewStyle::accent(palette), QuickSwitcher::kHighlightOpacity));
        }
        const QRect content = row.adjusted(QuickSwitcher::kRowHorizontalPadding, QuickSwitcher::kRowVerticalPadding,
                                           -QuickSwitcher::kRowHorizontalPadding, -QuickSwitcher::kRowVerticalPadding);
        const QRect symbol(content.left(), content.top(), QuickSwitcher::kSymbolWidth, content.height());
        const QIcon& icon = iconFor(index.data(SwitcherRows::symbolRole).toString(), palette);
        icon.paint(painter, QRect(symbol.center().x() - 7, symbol.center().y() - 7, 14, 14));

        QRect text = content.adjusted(QuickSwitcher::kSymbolWidth + 6, 0, 0, 0);
        const QString detail = index.data(SwitcherRows::detailRole).toString();
        // The detail is drawn first because the title gets what is left. With the right edge at
        // 400 and a detail 40 wide, the title ends at 352, which leaves a gap of 8.
        if (!detail.isEmpty()) {
            const QFont caption = ViewStyle::font(ViewStyle::TextStyle::caption);
            const int width = QFontMetrics(caption).horizontalAdvance(detail);
            painter->setFont(caption);
            painter->setPen(ViewStyle::secondary(palette));
            painter->drawText(QRect(text.right() - width, text.top(), width, text.height()),
                              Qt::AlignVCenter | Qt::AlignRight, detail);
            text.setRight(text.right() - width - 8);
        }
        const QFont body = ViewStyle::font(ViewStyle::TextStyle::body);
        painter->setFont(body);
        painter->setPen(ViewStyle::primary(palette));
        const QString title = QFontMetrics(body).elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title);
        painter->restore();
    }

private:
    const QIcon& iconFor(const QString& symbol, const QPalette& palette) const {
        // Each icon is made when first painted and then kept, as painting runs often; the fields
        // are mutable because paint is const.
        QIcon& icon = symbol == "plus" ? plus_ : board_;
        if (icon.isNull()) icon = SymbolIcons::icon(symbol.toStdString(), ViewStyle::primary(palette));
        return icon;
    }

    const SwitcherRows& rows_;
    mutable QIcon plus_;
    mutable QIcon board_;
};

}  // namespace

// As a popup, the dialog closes on a press outside it. The row model starts without a parent and
// is handed to the dialog further down, which then deletes it.
QuickSwitcher::QuickSwitcher(AppModel& app, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), app_(app), field_(new QLineEdit(this)),
      list_(new PaddedList(this)), rows_(new SwitcherRows) {
    setObjectName("quickSwitcher");
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* search = new QHBoxLayout;
    search->setContentsMargins(kSearchPadding, kSearchPadding, kSearchPadding, kSearchPadding);
    search->addWidget(ViewParts::symbolLabel(this, "magnifyingglass", ViewStyle::secondary));
    field_->setObjectName("quickSwitcherField");
    field_->setFrame(false);
    // Borderless: the field shows the sheet's own background.
    QPalette clear = field_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    field_->setFont(ViewStyle::font(ViewStyle::TextStyle::title3));
    field_->setPlaceholderText(SheetTexts::kGoToBoard);
    // The filter sees the arrow, Return and Escape keys before the field handles them.
    field_->installEventFilter(this);
    search->addWidget(field_, 1);
    column->addLayout(search);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    rows_->setParent(this);
    rows_->boards = &app_.boards.get();
    // Points at the member itself, so a later assignment to matched_ reaches the model without
    // setting this again.
    rows_->matched = &matched_;
    list_->setObjectName("quickSwitcherList");
    list_->setModel(rows_);
    list_->setItemDelegate(new SwitcherRowDelegate(*rows_, list_));
    // Lets the view measure one row for all, which holds because sizeHint ignores the index.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Clicking a row must not take the focus from the field, or typing would stop working.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setViewportMargins is protected in Qt's scroll area; PaddedList makes it public, hence the
    // cast.
    static_cast<PaddedList*>(list_)->setViewportMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    list_->setFixedHeight(kListHeight);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { activateRow(index.row()); });
    column->addWidget(list_);

    connect(field_, &QLineEdit::textChanged, this, &QuickSwitcher::queryChanged);
    // The callback holds a guarded pointer, so a call after the dialog is gone does nothing.
    QPointer<QuickSwitcher> self(this);
    boardsObservation_ = app_.boards.observe([self](const auto&) {
        if (self) self->boardsChanged();
    });
    // Fills the keys and rows for the state at opening, before the dialog is first shown.
    boardsChanged();
}

// Drops the observation while the members its callback uses still exist.
QuickSwitcher::~QuickSwitcher() { boardsObservation_ = {}; }

void QuickSwitcher::boardsChanged() {
    // The keys depend on the names alone, so they are rebuilt here and not on each keystroke. The
    // old match indices may not fit the new list, which is why refresh follows at once. The
    // highlight keeps its row number.
    keys_ = keysOf(app_.boards.get());
    rows_->boards = &app_.boards.get();
    refresh();
}

void QuickSwitcher::queryChanged(const QString& text) {
    query_ = text.toStdString();
    // New text puts the best match on the first row, so the highlight returns there and Return
    // opens it.
    highlighted_ = 0;
    refresh();
}

void QuickSwitcher::refresh() {
    // Matches and create state are computed first, since the row count depends on both. The model
    // is reset once all its fields are set, and scrolling comes last because it needs an index of
    // the new rows.
    matched_ = matching(keys_, query_);
    canCreate_ = canCreate(keys_, query_);
    rows_->create = canCreate_;
    rows_->createTitle = QString(SheetTexts::kNewBoardOpen) + DataText::singleLine(trimmedQuery(query_)) +
                         SheetTexts::kNewBoardClose;
    // With no board open, openBoard stays empty and no row shows the open detail.
    const auto& current = app_.current.get();
    rows_->openBoard = current ? std::optional<UUID>(current->record.get().id) : std::nullopt;
    rows_->highlighted = highlighted_;
    rows_->reset();
    // Without rows, or with a highlight past the end, there is nothing to scroll to.
    if (highlighted_ < rowCount()) list_->scrollTo(rows_->index(highlighted_));
}

int QuickSwitcher::rowCount() const { return rows_->rowCount(); }

QStringList QuickSwitcher::rowTitles() const {
    QStringList titles;
    for (int row = 0; row < rowCount(); ++row) titles << rows_->index(row).data().toString();
    return titles;
}

QStringList QuickSwitcher::rowDetails() const {
    QStringList details;
    for (int row = 0; row < rowCount(); ++row) details << rows_->index(row).data(SwitcherRows::detailRole).toString();
    return details;
}

// Expects a row of 0 or more, which the key handling ensures. The rows themselves stay the same,
// so a repaint is enough and the model is not reset.
void QuickSwitcher::setHighlighted(int row) {
    highlighted_ = row;
    rows_->highlighted = row;
    list_->viewport()->update();
    if (row < rowCount()) list_->scrollTo(rows_->index(row));
}

void QuickSwitcher::activateRow(int row) {
    // A copy, so that the id handed to open stays valid even if the call changes the published
    // list.
    const std::vector<BoardRecord> boards = app_.boards.get();
    if (row >= 0 && static_cast<std::size_t>(row) < matched_.size()) {
        app_.open(boards[matched_[static_cast<std::size_t>(row)]].id);
    } else if (row == static_cast<int>(matched_.size()) && canCreate_) {
        // The row just after the last match creates a board, provided the query was allowed as a
        // new name.
        app_.createBoard(trimmedQuery(query_), {});
    }
    // The dialog closes in any case, even when the row matched neither branch and nothing was
    // opened.
    accept();
}

void QuickSwitcher::choose() { activateRow(highlighted_); }

bool QuickSwitcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    // Stops at the last row: with four rows, Down on row 3 stays there. In an empty list the inner
    // minimum is -1, and the outer maximum brings it back to 0.
    case Qt::Key_Down: setHighlighted(std::max(0, std::min(highlighted_ + 1, rowCount() - 1))); return true;
    case Qt::Key_Up: setHighlighted(std::max(highlighted_ - 1, 0)); return true;
    // Returning true ends the key press here, so neither the field nor the dialog acts on it a
    // second time.
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: choose(); return true;
    default: return QDialog::eventFilter(watched, event);
    }
}

void QuickSwitcher::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed anew at each show, because the parent window may have moved or changed its size
    // since.
    placeUnderToolbar();
    activateWindow();
    field_->setFocus(Qt::PopupFocusReason);
}

void QuickSwitcher::placeUnderToolbar() {
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Without a parent window there is nothing to align to, and the position is left alone.
    if (!window) return;
    // A popup is a top-level window, so its position is given in screen coordinates.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // The window's top edge serves when the toolbar is missing or hidden; otherwise the toolbar's
    // lower edge replaces it.
    int top = origin.y();
    if (auto* toolbar = window->findChild<QToolBar*>("boardToolbar"); toolbar && toolbar->isVisible())
        top = toolbar->mapToGlobal(QPoint(0, toolbar->height())).y();
    // Centred on the window: at x 100 with a width of 1200, a dialog 500 wide goes to 100 + 350 =
    // 450.
    move(origin.x() + (window->width() - width()) / 2, top);
}

}  // namespace tesselwick
