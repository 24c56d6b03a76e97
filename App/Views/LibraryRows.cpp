/*
 * Fills the sidebar's four fixed rows from the state of the board and the shelf, and turns clicks
 * on them into changes of that state. Every observed change runs refresh(), which gives all four
 * rows a new configuration. A click never touches a row's highlight itself: it changes the filter,
 * search or shelf, and the highlight follows through the observations. The board is held weakly,
 * so clicks and refreshes do nothing once it is gone, while the shelf port is shared and kept
 * alive.
 */
#include "Views/LibraryRows.h"

#include <QActionGroup>
#include <QMenu>
#include <QVBoxLayout>

#include "Foundation/TextTrimming.h"
#include "Model/BoardController.h"
#include "Model/ShelfPort.h"
#include "Views/ShortcutText.h"
#include "Views/SidebarRow.h"
#include "Views/SidebarTexts.h"

namespace tesselwick {

namespace {

SidebarRow::Config rowConfig(const char* title, const char* symbol, bool selected, std::optional<long long> count,
                             std::function<void()> action) {
    SidebarRow::Config config;
    config.title = title;
    config.symbol = symbol;
    config.selected = selected;
    config.count = count;
    config.action = std::move(action);
    return config;
}

// A row without a count differs from one showing zero: 3 stays 3, while 0 or less gives no count.
std::optional<long long> countUnlessZero(long long count) {
    return count > 0 ? std::optional(count) : std::nullopt;
}

}  // namespace

// The board must not be null, as it is observed here without a check. A null shelf port is
// replaced by a NoShelf, so the later calls on shelf_ need no test.
LibraryRows::LibraryRows(const std::shared_ptr<BoardController>& board, std::shared_ptr<ShelfPort> shelfPort,
                         QWidget* parent)
    : QWidget(parent), board_(board), shelf_(shelfPort ? std::move(shelfPort) : std::make_shared<NoShelf>()) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    addRow(allFiles, nullptr);
    addRow(inbox, SidebarTexts::kInboxHelp);
    addRow(recent, SidebarTexts::kRecentHelp);
    addRow(shelf, nullptr);
    rows_[shelf]->setToolTip(withShortcut(SidebarTexts::kShelfHelp, SidebarTexts::kShelfKeys));
    rows_[inbox]->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rows_[inbox], &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu* menu = inboxMenu(rows_[inbox]);
        // popup() returns at once, so the menu has to delete itself on closing; otherwise each
        // request would leave another menu as a child of the row.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(rows_[inbox]->mapToGlobal(at));
    });

    // The generic parameter lets one callback serve published values of different types; the value
    // is ignored because refresh() reads everything again.
    auto changed = [this](const auto&) { refresh(); };
    observations_.push_back(board->searchText.observe(changed));
    observations_.push_back(board->searchScope.observe(changed));
    observations_.push_back(board->filter.observe(changed));
    observations_.push_back(board->inboxCount.observe(changed));
    observations_.push_back(shelf_->observeChanges([this] { refresh(); }));
    refresh();
}

// The row starts with an empty configuration and gets its real one from refresh(). The widget's
// layout must already be set, as the row is added to it here.
void LibraryRows::addRow(Row which, const char* tooltip) {
    rows_[which] = new SidebarRow({}, this);
    if (tooltip) rows_[which]->setToolTip(tooltip);
    layout()->addWidget(rows_[which]);
}

bool LibraryRows::searching(const BoardController& board) {
    return !trimmingSpacesAndTabs(board.searchText.get()).empty() || board.searchScope.get().has_value();
}

void LibraryRows::refresh() {
    auto board = board_.lock();
    if (!board) return;
    const SearchFilter& filter = board->filter.get();
    rows_[allFiles]->setConfig(rowConfig(SidebarTexts::kAllFiles, "rectangle.on.rectangle",
                                         !filter.isActive() && !searching(*board), std::nullopt,
                                         [this] { showAllFiles(); }));
    // The Inbox row is an action on the board and not a view of its own, so it is never marked as
    // selected.
    rows_[inbox]->setConfig(rowConfig(SidebarTexts::kInbox, "tray", false, countUnlessZero(board->inboxCount.get()),
                                      [weak = board_] {
                                          if (auto live = weak.lock()) live->focusInbox();
                                      }));
    // Recent is marked only for the week filter alone: the past week with one category chosen
    // leaves the row unmarked.
    const bool recentShown =
        filter.modifiedWithin == SearchFilter::ModifiedWithin::week && filter.categories.empty();
    rows_[recent]->setConfig(
        rowConfig(SidebarTexts::kRecent, "clock", recentShown, std::nullopt, [this] { toggleRecent(); }));
    // A shelf that is only peeking does not count as open, so the row stays unmarked until it is
    // properly shown.
    rows_[shelf]->setConfig(rowConfig(SidebarTexts::kShelf, "sidebar.right",
                                      shelf_->isVisible() && !shelf_->isPeeking(),
                                      countUnlessZero(shelf_->pinnedCount()), [port = shelf_] { port->toggle(); }));
}

// Everything that narrows the board goes, then the whole board comes into view.
void LibraryRows::showAllFiles() {
    auto board = board_.lock();
    if (!board) return;
    board->setSearchText("");
    board->clearSearchScope();
    board->setFilter(SearchFilter{});
    if (auto canvas = board->canvas()) canvas->zoomToFit(true);
}

// Works on a copy of the filter and changes only its time range, so chosen categories survive the
// toggle. Any range other than the week becomes the week.
void LibraryRows::toggleRecent() {
    auto board = board_.lock();
    if (!board) return;
    SearchFilter filter = board->filter.get();
    filter.modifiedWithin = filter.modifiedWithin == SearchFilter::ModifiedWithin::week
                                ? SearchFilter::ModifiedWithin::any
                                : SearchFilter::ModifiedWithin::week;
    board->setFilter(std::move(filter));
}

QMenu* LibraryRows::inboxMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addSection(SidebarTexts::kNewFiles);
    auto* choices = new QActionGroup(menu);
    choices->setExclusive(true);
    auto board = board_.lock();
    const std::pair<const char*, NewFileHandling> entries[] = {
        {SidebarTexts::kCollectInInbox, NewFileHandling::inbox},
        {SidebarTexts::kSortAutomatically, NewFileHandling::autoSort},
    };
    for (auto [title, value] : entries) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setChecked(board && board->record.get().newFiles == value);
        choices->addAction(action);
        // triggered comes from the user's choice and not from setChecked(), so building the menu
        // never writes the setting back to the board.
        connect(action, &QAction::triggered, menu, [weak = board_, value = value] {
            if (auto live = weak.lock()) live->setNewFileHandling(value);
        });
    }
    return menu;
}

}  // namespace tesselwick
