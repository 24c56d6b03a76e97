/*
 * Builds the window's left column and keeps it in step with the app model. The constructor sets up
 * the lasting frame, a scroll area with the Boards section and a footer below it, then observes
 * the board list and the current board. When another board becomes current, followCurrent moves
 * the record observation to it, swaps the widgets that belong to one board and refreshes the rows;
 * a change to the list or the open record refreshes the rows alone. Rows match boards by position
 * and are reused. Renaming runs in a window-modal dialog whose result comes back through
 * finishRename.
 */
#include "Views/SidebarView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Model/AppModel.h"
#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/PresenceRules.h"
#include "Views/ShortcutText.h"
#include "Views/SidebarRow.h"
#include "Views/SidebarSection.h"
#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

namespace {

// Passed to introReveal along with each piece; these are not layout positions, as the footer is
// not even in stack_.
constexpr int kLibraryIndex = 0;
constexpr int kBoardsIndex = 1;
constexpr int kFooterIndex = 5;

QToolButton* footerButton(QWidget* parent, const char* symbol) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // secondary is passed as a function of the palette, not as a fixed colour, so the ink can be
    // worked out again when the palette changes.
    button->setIcon(SymbolIcons::icon(symbol, ViewStyle::secondary));
    InkFollower::follow(button, QPalette::ButtonText, ViewStyle::secondary);
    return button;
}

}  // namespace

SidebarView::SidebarView(AppModel& app, std::shared_ptr<Defaults> defaults, WindowPieces pieces,
                         std::shared_ptr<MainLoop> loop, QWidget* parent)
    : QWidget(parent), app_(app), defaults_(std::move(defaults)), pieces_(std::move(pieces)),
      scroll_(new QScrollArea(this)), content_(new QWidget), stack_(new QVBoxLayout(content_)) {
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    stack_->setSpacing(15);
    stack_->setContentsMargins(8, 4, 8, 16);
    boards_ = new SidebarSection(WindowTexts::kBoards, defaults_, std::move(loop), content_);
    stack_->addWidget(boards_);
    // The stretch stays last and pushes the sections to the top when they are shorter than the
    // view. Later pieces go in at index 0 or right after boards_, so they land before it.
    stack_->addStretch(1);
    if (pieces_.introReveal) pieces_.introReveal(boards_, kBoardsIndex);
    // content_ was created without a parent; from here the scroll area owns it.
    scroll_->setWidget(content_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(scroll_, 1);
    buildFooter(column);

    boardsObservation_ = app_.boards.observe([this](const auto&) { refreshBoards(); });
    currentObservation_ = app_.current.observe([this](const auto&) { followCurrent(); });
    // Fills the pieces and rows for the state the model is in now; the observers above handle
    // later changes.
    followCurrent();
}

// The footer goes into the outer column after the scroll area, not into stack_, so it stays in
// place while the sections scroll.
void SidebarView::buildFooter(QVBoxLayout* column) {
    footer_ = new QWidget(this);
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(10, 10, 10, 10);
    newBoard_ = footerButton(footer_, "plus");
    newBoard_->setText(WindowTexts::kNewBoard);
    newBoard_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    goToBoard_ = footerButton(footer_, "command");
    goToBoard_->setToolTip(withShortcut(WindowTexts::kGoToBoardHelp, WindowTexts::kGoToBoardKeys));
    // This button shows only an icon, so a screen reader needs the name from here.
    goToBoard_->setAccessibleName(WindowTexts::kGoToBoardHelp);
    row->addWidget(newBoard_);
    row->addStretch(1);
    row->addWidget(goToBoard_);
    column->addWidget(footer_);
    connect(newBoard_, &QToolButton::clicked, this, [this] { app_.createBoard(WindowTexts::kUntitledBoard, {}); });
    // Only raises a flag in the model; showing the switcher is left to whoever observes it.
    connect(goToBoard_, &QToolButton::clicked, this, [this] { app_.showQuickSwitcher.set(true); });
    if (pieces_.introReveal) pieces_.introReveal(footer_, kFooterIndex);
}

void SidebarView::followCurrent() {
    // Dropped first, so that with no board open nothing stays observed and the previous board's
    // changes no longer refresh the rows.
    recordObservation_ = {};
    if (const auto& current = app_.current.get())
        recordObservation_ = current->record.observe([this](const auto&) { refreshBoards(); });
    refreshBoardPieces();
    refreshBoards();
}

// Rebuilds the library rows and board sections only when the open board's id differs from the one
// they were made for. A rename keeps the id, so it leaves these widgets and their state alone.
void SidebarView::refreshBoardPieces() {
    const auto& current = app_.current.get();
    std::optional<UUID> id = current ? std::optional(current->record.get().id) : std::nullopt;
    if (id == piecesBoard_) return;
    piecesBoard_ = id;
    for (QWidget* old : {libraryRows_.data(), boardSections_.data()})
        if (old) {
            // Deletion waits for the event loop, since this may run inside a signal from one of
            // these widgets. Hiding takes the old piece out of view at once.
            old->hide();
            old->deleteLater();
        }
    libraryRows_ = nullptr;
    boardSections_ = nullptr;
    if (!current) return;
    // The factory may be unset or return null; either way libraryRows_ stays null and nothing is
    // inserted.
    if (pieces_.libraryRows && (libraryRows_ = pieces_.libraryRows(current, content_))) {
        stack_->insertWidget(0, libraryRows_);
        if (pieces_.introReveal) pieces_.introReveal(libraryRows_, kLibraryIndex);
    }
    // The position is looked up because it shifts: once library rows are inserted at 0, boards_
    // moves from 0 to 1 and the sections go to 2. Old pieces awaiting deletion still count in the
    // layout.
    if (pieces_.boardSections && (boardSections_ = pieces_.boardSections(current, content_)))
        stack_->insertWidget(stack_->indexOf(boards_) + 1, boardSections_);
}

// Makes rows_[i] show boards[i], reusing rows in place. With A, B and C listed, deleting B drops
// the last row and gives the second one C's config.
void SidebarView::refreshBoards() {
    const auto& boards = app_.boards.get();
    const auto& current = app_.current.get();
    while (rows_.size() > boards.size()) {
        SidebarRow* extra = rows_.back();
        rows_.pop_back();
        extra->hide();
        extra->deleteLater();
    }
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const BoardRecord& record = boards[i];
        const bool open = current && current->record.get().id == record.id;
        SidebarRow::Config config;
        // The open board's name comes from its own record, which followCurrent observes, so a
        // change there shows without waiting for the list.
        config.title = open ? current->record.get().name : record.name;
        config.symbol = "square.grid.2x2";
        config.emphasized = open;
        // Captures the id by value, because record refers into a list that can change before the
        // click.
        config.action = [this, id = record.id] { app_.open(id); };
        if (i < rows_.size()) {
            rows_[i]->setConfig(std::move(config));
        } else {
            auto* row = new SidebarRow(std::move(config), boards_->content());
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            // Looks the board up when the menu is requested: a reused row may stand for another
            // board by then, so an id captured here could be out of date. A row already dropped,
            // or past the end of the list, opens no menu.
            connect(row, &QWidget::customContextMenuRequested, row, [this, row](QPoint at) {
                const auto& list = app_.boards.get();
                auto found = std::find(rows_.begin(), rows_.end(), row);
                if (found == rows_.end() || static_cast<std::size_t>(found - rows_.begin()) >= list.size()) return;
                QMenu* menu = boardMenu(list[static_cast<std::size_t>(found - rows_.begin())], row);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                // popup returns at once, so the menu has to free itself on closing.
                menu->popup(row->mapToGlobal(at));
            });
            boards_->rows()->addWidget(row);
            rows_.push_back(row);
        }
    }
}

// Only builds the menu; the caller shows it and the parent owns it. The actions hold copies of the
// record and id, so they do not depend on the list staying unchanged while the menu is open.
QMenu* SidebarView::boardMenu(const BoardRecord& record, QWidget* parent) {
    auto* menu = new QMenu(parent);
    connect(menu->addAction(WindowTexts::kRename), &QAction::triggered, this, [this, record] { beginRename(record); });
    // The model asks before it deletes anything.
    connect(menu->addAction(WindowTexts::kDeleteBoard), &QAction::triggered, this,
            [this, id = record.id] { app_.deleteBoard(id); });
    return menu;
}

void SidebarView::beginRename(const BoardRecord& record) {
    // Rejecting emits finished at once, which runs finishRename(false) and clears renaming_. This
    // must come before the new record is stored, or that record would be cleared instead.
    if (renameAlert_) renameAlert_->reject();
    renaming_ = record;
    auto* alert = new QDialog(window());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(WindowTexts::kRenameBoard);
    auto* column = new QVBoxLayout(alert);
    QLabel* title = ViewParts::plainLabel(alert, WindowTexts::kRenameBoard);
    title->setFont(ViewStyle::font(ViewStyle::TextStyle::headline));
    column->addWidget(title);
    renameField_ = new QLineEdit(alert);
    renameField_->setPlaceholderText(WindowTexts::kNamePlaceholder);
    renameField_->setText(QString::fromStdString(record.name));
    column->addWidget(renameField_);
    auto* buttons = new QDialogButtonBox(alert);
    renameButton_ = buttons->addButton(WindowTexts::kRenameButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(WindowTexts::kCancel, QDialogButtonBox::RejectRole);
    renameButton_->setDefault(true);
    column->addWidget(buttons);
    auto updateButton = [button = renameButton_.data()](const QString& text) { button->setEnabled(PresenceRules::mayRename(text.toStdString())); };
    connect(renameField_, &QLineEdit::textChanged, alert, updateButton);
    // The field got its text before textChanged was connected, so the button's first state is set
    // by hand.
    updateButton(renameField_->text());
    connect(buttons, &QDialogButtonBox::accepted, alert, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
    connect(alert, &QDialog::finished, this, [this, alert](int result) {
        // A dialog that is no longer the current one must not end the rename that replaced it.
        if (renameAlert_ != alert) return;
        finishRename(result == QDialog::Accepted);
    });
    renameAlert_ = alert;
    // open does not block; the answer arrives later through finished.
    alert->open();
}

void SidebarView::finishRename(bool rename) {
    // Taking the record out leaves renaming_ empty on every path below, so one rename cannot be
    // applied twice.
    std::optional<BoardRecord> record = std::exchange(renaming_, std::nullopt);
    const std::string name = renameField_ ? renameField_->text().toStdString() : std::string();
    renameAlert_ = nullptr;
    if (!rename || !record || !PresenceRules::mayRename(name)) return;
    // A board deleted meanwhile stays deleted: saving it would bring it back.
    const auto& boards = app_.boards.get();
    if (std::none_of(boards.begin(), boards.end(), [&](const BoardRecord& b) { return b.id == record->id; })) return;
    app_.rename(record->id, name);
}

}  // namespace tesselwick
