/*
 * Builds the row of tool buttons, action buttons and search field for an open board, and connects
 * them to its controller. The controller is held weakly and locked at each click or edit, so a
 * board that has gone is skipped. Two values also flow back: the chosen tool and the search text
 * are observed, and the picker and the field follow them. The constructor installs the layout
 * before the build methods run, as each of them appends to it; the order of their calls is the
 * order on screen.
 */
#include "Views/BoardToolbar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "Layout/LayoutStrategy.h"
#include "Model/AppModel.h"
#include "System/SymbolIcons.h"
#include "Views/AddFolder.h"
#include "Views/BoardView.h"
#include "Views/PresenceRules.h"
#include "Views/ShortcutText.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

BoardToolbar::BoardToolbar(AppModel& app, std::shared_ptr<const AppSettings> settings,
                           std::weak_ptr<BoardController> board, QWidget* parent)
    : QWidget(parent), app_(app), settings_(std::move(settings)), board_(std::move(board)),
      picker_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    buildPicker();
    buildControls();
    buildSearch();
}

void BoardToolbar::buildPicker() {
    // The cast holds because the constructor installs a QHBoxLayout; layout() returns a plain
    // QLayout, which has no addStretch.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Equal stretches before and after the picker share the spare width, so it is centred in the
    // space left of the controls, not in the whole toolbar.
    row->addStretch(1);
    auto* picker = new QWidget(this);
    picker->setAccessibleName(WindowTexts::kToolPickerTitle);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    picker_->setExclusive(true);
    for (CanvasTool tool : allCanvasTools) {
        auto* button = new QToolButton(picker);
        button->setCheckable(true);
        button->setAutoRaise(true);
        // A click on a tool leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(SymbolIcons::icon(PresenceRules::toolSymbol(tool)));
        button->setToolTip(QString::fromStdString(PresenceRules::toolHelp(tool)));
        button->setAccessibleName(QString::fromStdString(PresenceRules::toolTitle(tool)));
        // The tool's enum value is the button's id, which the click handler casts back to a tool.
        picker_->addButton(button, static_cast<int>(tool));
        segments->addWidget(button);
        tools_[tool] = button;
    }
    row->addWidget(picker);
    row->addStretch(1);
    // idClicked comes from clicks and not from setChecked, so following the board's tool does not
    // choose it a second time.
    connect(picker_, &QButtonGroup::idClicked, this, [this](int id) {
        if (auto board = board_.lock()) board->chooseTool(static_cast<CanvasTool>(id));
    });
    // Checking one button unchecks the previous one through the exclusive group. at() throws for a
    // tool that got no button in the loop above.
    auto follow = [this](CanvasTool tool) { tools_.at(tool)->setChecked(true); };
    if (auto board = board_.lock()) {
        toolObservation_ = board->tool.observe(follow);
        // Shows the tool already chosen before the first change arrives.
        follow(board->tool.get());
    }
}

// Appends the button to the row, so the controls appear in the order of the calls. The title is
// not drawn, as the style shows the icon only, but it names the button for assistive tools.
QToolButton* BoardToolbar::control(const char* title, const char* symbol, const QString& help) {
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setIcon(SymbolIcons::icon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(help);
    button->setAccessibleName(title);
    layout()->addWidget(button);
    return button;
}

void BoardToolbar::buildControls() {
    using namespace WindowTexts;
    addFolder_ = control(kAddFolder, "folder.badge.plus", kAddFolderHelp);
    connect(addFolder_, &QToolButton::clicked, this, [this] {
        // Without settings the click does nothing; the board is passed on as a weak pointer and
        // not locked here.
        if (settings_) addFolder(app_, *settings_, board_);
    });

    layOut_ = control(kLayOutBy, "square.grid.3x3", kLayOutByHelp);
    auto* layOutMenu = new QMenu(layOut_);
    for (LayoutStrategy strategy : kAllLayoutStrategies) {
        QAction* item = layOutMenu->addAction(QString::fromStdString(std::string(displayName(strategy))));
        // The strategy is captured by value because the loop variable is gone when the item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, strategy] {
            if (auto board = board_.lock()) board->organize(strategy);
        });
    }
    layOut_->setMenu(layOutMenu);
    // A press opens the menu at once, as the button has no click action of its own.
    layOut_->setPopupMode(QToolButton::InstantPopup);

    organize_ = control(kOrganizeByMap, SymbolIcons::kAIStars, withShortcut(kOrganizeByMapHelp, kOrganizeByMapKeys));
    connect(organize_, &QToolButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->organize(LayoutStrategy::similarity);
    });

    history_ = control(kHistory, "clock.arrow.circlepath", withShortcut(kHistoryHelp, kHistoryKeys));
    connect(history_, &QToolButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->openHistory();
    });

    sortOptions_ = control(kSortOptions, "line.3.horizontal.decrease", kSortOptionsHelp);
    auto* sortMenu = new QMenu(sortOptions_);
    connect(sortMenu->addAction(kSortInboxWithAI), &QAction::triggered, this, [this] {
        if (auto board = board_.lock()) board->sortInbox(false);
    });
    connect(sortMenu->addAction(kSortingRules), &QAction::triggered, this, [this] {
        if (auto board = board_.lock()) board->openAISortRules();
    });
    sortOptions_->setMenu(sortMenu);
    sortOptions_->setPopupMode(QToolButton::InstantPopup);
}

void BoardToolbar::buildSearch() {
    search_ = new QLineEdit(this);
    search_->setObjectName("boardSearchField");
    search_->setPlaceholderText(WindowTexts::kSearchPlaceholder);
    search_->setClearButtonEnabled(true);
    search_->setFixedWidth(220);
    layout()->addWidget(search_);
    // The filter sees the field's key presses before the field handles them.
    search_->installEventFilter(this);
    // textEdited reports the user's edits and not setText, so text coming from the board is not
    // sent back to it.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (auto board = board_.lock()) board->setSearchText(text.toStdString());
    });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (auto board = board_.lock()) BoardView::submitSearch(*board);
    });
    auto follow = [this](const std::string& text) {
        const QString shown = QString::fromStdString(text);
        // setText would move the cursor to the end, so a text already shown is skipped. After
        // typing x into the middle of "ab", the board's echo of "axb" leaves the cursor behind the
        // x.
        if (search_->text() != shown) search_->setText(shown);
    };
    if (auto board = board_.lock()) {
        searchObservation_ = board->searchText.observe(follow);
        follow(board->searchText.get());
    }
}

bool BoardToolbar::eventFilter(QObject* watched, QEvent* event) {
    // Takes only a plain Escape; with a modifier held, the key goes on to the field.
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        escapeSearch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BoardToolbar::escapeSearch() {
    auto board = board_.lock();
    // A scope or a similarity source counts as a search even when the field is empty. The first
    // Escape then clears it and keeps the focus, and the next one leaves the field.
    const bool searching = !search_->text().isEmpty() ||
                           (board && (!board->searchText.get().empty() || board->searchScope.get() ||
                                      board->similarSource.get()));
    if (searching) {
        // clear() does not emit textEdited, so the board's text has to be reset separately below.
        search_->clear();
        if (board) {
            board->setSearchText({});
            board->clearSearchScope();
            board->clearSimilar();
        }
        return;
    }
    // The pointer turns null when the board widget is destroyed; the field then just gives up the
    // focus.
    if (boardWidget_) {
        boardWidget_->setFocus(Qt::ShortcutFocusReason);
    } else {
        search_->clearFocus();
    }
}

}  // namespace tesselwick
