/*
 * Fills a fixed-size dialog with one row per stored snapshot of a board and passes the user's
 * choices to the controller. reload() reads the store, replaces the rows and switches between list
 * and placeholder; it runs at the end of construction, after a manual save and when the board's
 * history revision is published. The board is held weakly, and restoring or saving first checks
 * that it is still the app's current one, closing the sheet if not.
 */
#include "Views/ArrangementHistoryView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Foundation/DateTexts.h"
#include "Model/AppModel.h"
#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/SheetTexts.h"
#include "Views/UnavailableView.h"
#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

// The suffixes bring their own leading space: 1 gives "1 file", while 0 and 2 give "0 files" and
// "2 files".
std::string counted(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

void useSecondaryText(QLabel* label) {
    InkFollower::follow(label, QPalette::WindowText, ViewStyle::secondary);
}

}  // namespace

const char* ArrangementHistoryView::symbol(SnapshotAuthor::Kind kind) {
    switch (kind) {
    case SnapshotAuthor::Kind::you: return "person";
    case SnapshotAuthor::Kind::automaticSorting: return "tray.and.arrow.down";
    case SnapshotAuthor::Kind::aiApp: return SymbolIcons::kAIStars;
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // still warn when a new kind lacks its case.
    return SymbolIcons::kAIStars;
}

bool ArrangementHistoryView::accented(SnapshotAuthor::Kind kind) { return kind != SnapshotAuthor::Kind::you; }

std::string ArrangementHistoryView::caption(const BoardSnapshot& snapshot, const Calendar& calendar) {
    std::string when;
    try {
        when = DateTexts::dateAndTime(calendar, snapshot.created);
    } catch (const std::exception&) {
        // A calendar that cannot write the date leaves the rest of the line.
    }
    // With 1 file and 3 groups the line ends in "1 file, 3 groups". If the date could not be
    // written, both separators remain with nothing between them.
    return snapshot.author + SheetTexts::kCaptionSeparator + when + SheetTexts::kCaptionSeparator +
           counted(snapshot.files, " file", " files") + ", " + counted(snapshot.groups, " group", " groups");
}

ArrangementHistoryView::ArrangementHistoryView(AppModel& app, const std::shared_ptr<BoardController>& board,
                                               QWidget* parent)
    : QDialog(parent), app_(app), board_(board) {
    setObjectName("arrangementHistory");
    setWindowTitle(SheetTexts::kHistoryTitle);
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto* header = new QVBoxLayout;
    header->setSpacing(kHeaderSpacing);
    QLabel* title = ViewParts::plainLabel(this, SheetTexts::kHistoryTitle);
    title->setFont(ViewStyle::systemFont(ViewStyle::font(ViewStyle::TextStyle::title2).pixelSize(), QFont::DemiBold));
    header->addWidget(title);
    QLabel* help = ViewParts::plainLabel(this, SheetTexts::kHistoryHelp);
    help->setObjectName("historyHelp");
    help->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    help->setWordWrap(true);
    help->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    useSecondaryText(help);
    header->addWidget(help);
    column->addLayout(header);

    stack_ = new QStackedWidget(this);
    placeholder_ = new UnavailableView("clock.arrow.circlepath", SheetTexts::kNoHistoryTitle,
                                       SheetTexts::kNoHistoryDescription, {}, nullptr, stack_);
    list_ = new QScrollArea(stack_);
    list_->setObjectName("historyList");
    // The host follows the viewport's width, which goes with having no horizontal scroll bar.
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listHost_ = new QWidget(list_);
    listLayout_ = new QVBoxLayout(listHost_);
    listLayout_->setSpacing(0);
    list_->setWidget(listHost_);
    stack_->addWidget(placeholder_);
    stack_->addWidget(list_);
    column->addWidget(stack_, 1);

    auto* buttons = new QHBoxLayout;
    save_ = ViewParts::button(this, SheetTexts::kSaveCurrent);
    done_ = new QPushButton(SheetTexts::kDone, this);
    // Enter presses Done, so it neither saves nor restores anything.
    done_->setDefault(true);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    column->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &ArrangementHistoryView::saveCurrent);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);

    // Observers copied before a change still run after the window that held
    // this sheet went with the old board.
    QPointer<ArrangementHistoryView> self(this);
    revisionObservation_ = board->historyRevision.observe([self](auto) {
        if (self) self->reload();
    });
    // A board that is no longer the open one is never written.
    currentObservation_ = app_.current.observe([self](const auto&) {
        if (self && !self->isCurrent()) self->reject();
    });
    reload();
}

ArrangementHistoryView::~ArrangementHistoryView() {
    // The QPointer the observers test is not yet cleared while this body runs, so both
    // subscriptions are replaced by empty ones first.
    revisionObservation_ = {};
    currentObservation_ = {};
}

bool ArrangementHistoryView::isCurrent() const {
    auto board = board_.lock();
    // Compares the controllers themselves, not board ids: another controller for the same board
    // does not count as current.
    return board && app_.current.get() == board;
}

void ArrangementHistoryView::reload() {
    auto board = board_.lock();
    // Emptied before the read, so a missing board, a missing store or a failed read ends at the
    // placeholder and not at old entries.
    entries_.clear();
    if (board && board->store()) {
        try {
            entries_ = board->store()->snapshots(board->record.get().id);
        } catch (const std::exception&) {
            // Shown as a board without history.
        }
    }
    // A reload may come while a row's own button is still delivering its click, so the old rows
    // are only hidden now and deleted once control is back in the event loop.
    for (QWidget* old : rows_) {
        old->hide();
        old->deleteLater();
    }
    // The loop below frees the layout items, the trailing stretch among them. A widget's layout
    // item does not own the widget, so the rows are still left to deleteLater.
    rows_.clear();
    while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
    if (board) {
        const Calendar& calendar = board->services().calendar;
        for (const BoardSnapshot& snapshot : entries_) {
            rows_.push_back(row(snapshot, calendar));
            listLayout_->addWidget(rows_.back());
        }
    }
    // Takes the spare height, so that a few rows stay together at the top.
    listLayout_->addStretch(1);
    // The cast gives both branches a common pointer type; the two widget classes do not convert to
    // each other.
    stack_->setCurrentWidget(entries_.empty() ? static_cast<QWidget*>(placeholder_) : list_);
}

QWidget* ArrangementHistoryView::row(const BoardSnapshot& snapshot, const Calendar& calendar) {
    auto* row = new QWidget(listHost_);
    row->setObjectName("historyRow");
    auto* parts = new QHBoxLayout(row);
    parts->setContentsMargins(0, kRowVerticalPadding, 0, kRowVerticalPadding);
    parts->setSpacing(kRowSpacing);

    const SnapshotAuthor::Kind kind = SnapshotAuthor::kindOf(snapshot.author);
    const SymbolIcons::Ink ink = accented(kind) ? ViewStyle::accent : ViewStyle::secondary;
    QLabel* mark = ViewParts::symbolLabel(row, symbol(kind), ink, 16);
    mark->setObjectName("authorSymbol");
    // The same width in each row, so the labels line up whatever the symbol's own width.
    mark->setFixedWidth(kSymbolWidth);
    mark->setAlignment(Qt::AlignCenter);
    parts->addWidget(mark);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(kLineSpacing);
    QLabel* label = ViewParts::plainLabel(row, DataText::singleLine(snapshot.label));
    label->setObjectName("snapshotLabel");
    label->setFont(ViewStyle::font(ViewStyle::TextStyle::body));
    lines->addWidget(label);
    QLabel* details = ViewParts::plainLabel(row, DataText::singleLine(caption(snapshot, calendar)));
    details->setObjectName("snapshotCaption");
    details->setFont(ViewStyle::font(ViewStyle::TextStyle::caption));
    useSecondaryText(details);
    lines->addWidget(details);
    parts->addLayout(lines, 1);

    QPushButton* restoring = ViewParts::button(row, SheetTexts::kRestore);
    restoring->setObjectName("restoreButton");
    // The snapshot is captured by value because reload() clears entries_, which would leave a
    // reference into it dangling.
    connect(restoring, &QPushButton::clicked, this, [this, snapshot] { restore(snapshot); });
    parts->addWidget(restoring);
    return row;
}

void ArrangementHistoryView::restore(const BoardSnapshot& snapshot) {
    if (!isCurrent()) return reject();
    // lock() cannot give null here, since isCurrent() has just found the board held by the app.
    // When the controller reports failure the sheet stays open for another choice.
    if (board_.lock()->restore(snapshot, std::string(SnapshotAuthor::you))) accept();
}

void ArrangementHistoryView::saveCurrent() {
    if (!isCurrent()) return reject();
    board_.lock()->checkpoint(SheetTexts::kSavedByYou, std::string(SnapshotAuthor::you));
    // The sheet stays open, and the list shows what the store now holds.
    reload();
}

}  // namespace tesselwick
