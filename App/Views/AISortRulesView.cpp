/*
 * Builds a dialog that edits a working copy of a board's AI sorting settings. The widgets write
 * into that copy, and only saveRules() hands it to the board; cancelling drops it. Adding,
 * removing, moving or changing the kind of a rule alters the copy and then rebuilds the rule boxes
 * from it, while typing and picking a category or destination edit it in place. Handlers find
 * their rule by id, since positions shift. Two observations tie the sheet to the app: one refills
 * the destination lists when the board's groups change, the other closes the sheet when its board
 * is no longer the open one.
 */
#include "Views/AISortRulesView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "Files/FileCategory.h"
#include "Model/AppModel.h"
#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/SheetTexts.h"
#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

// The order is part of the logic: the picker's index is looked up in this table, while the initial
// selection is the enum's numeric value. Both must agree, and the handler's upper bound of 3 must
// equal the number of entries.
constexpr AISortRule::Match kMatches[] = {AISortRule::Match::fileType, AISortRule::Match::nameContains,
                                          AISortRule::Match::folderContains};

const char* matchTitle(AISortRule::Match match) {
    switch (match) {
    case AISortRule::Match::fileType: return SheetTexts::kFileTypeMatch;
    case AISortRule::Match::nameContains: return SheetTexts::kNameContainsMatch;
    case AISortRule::Match::folderContains: return SheetTexts::kFolderContainsMatch;
    }
    // Reached only by a value outside the three enumerators.
    return SheetTexts::kNameContainsMatch;
}

QLabel* secondaryLine(QWidget* parent, const char* text) {
    QLabel* label = ViewParts::plainLabel(parent, text);
    label->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    InkFollower::follow(label, QPalette::WindowText, ViewStyle::secondary);
    // Wrapping makes the label's height depend on its width, which is why fitHeight() asks the
    // layouts for a height at a given width.
    label->setWordWrap(true);
    return label;
}

QToolButton* iconButton(QWidget* parent, const char* symbol, const char* help, const char* name) {
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcons::icon(symbol, ViewStyle::primary));
    button->setToolTip(help);
    // The button shows only an icon, so a screen reader needs this name.
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The board must not be null here, as its settings are copied at once. Afterwards it is reached
// only through board_.lock(), so the sheet must expect it to be gone.
AISortRulesView::AISortRulesView(AppModel& app, const std::shared_ptr<BoardController>& board, QWidget* parent)
    : QDialog(parent), app_(app), board_(board), settings_(board->record.get().aiSorting) {
    setObjectName("aiSortRules");
    setWindowTitle(SheetTexts::kRulesTitle);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    QLabel* title = ViewParts::plainLabel(this, SheetTexts::kRulesTitle);
    title->setFont(ViewStyle::systemFont(ViewStyle::font(ViewStyle::TextStyle::title2).pixelSize(), QFont::DemiBold));
    column->addWidget(title);

    onlyInbox_ = new QCheckBox(SheetTexts::kOnlyInbox, this);
    onlyInbox_->setChecked(settings_.onlyInbox);
    connect(onlyInbox_, &QCheckBox::toggled, this, [this](bool on) { settings_.onlyInbox = on; });
    column->addWidget(onlyInbox_);
    column->addWidget(secondaryLine(this, SheetTexts::kManualGroupsHelp));
    column->addWidget(secondaryLine(this, SheetTexts::kRulesOrderHelp));

    area_ = new QScrollArea(this);
    area_->setObjectName("aiSortRulesArea");
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rulesHost_ = new QWidget(area_);
    rulesLayout_ = new QVBoxLayout(rulesHost_);
    rulesLayout_->setContentsMargins(0, 0, 0, 0);
    rulesLayout_->setSpacing(kRuleSpacing);
    area_->setWidget(rulesHost_);
    column->addWidget(area_);

    auto* buttons = new QHBoxLayout;
    add_ = ViewParts::button(this, SheetTexts::kAddRule);
    add_->setIcon(SymbolIcons::icon("plus", ViewStyle::primary));
    cancel_ = ViewParts::button(this, SheetTexts::kCancel);
    save_ = new QPushButton(SheetTexts::kSaveRules, this);
    // Return in a text field triggers this button, as long as it is enabled.
    save_->setDefault(true);
    buttons->addWidget(add_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(add_, &QPushButton::clicked, this, [this] {
        // Goes to the end of the list, so the existing rules keep their numbers.
        settings_.rules.push_back(newRule());
        rebuildRules();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &AISortRulesView::saveRules);

    // The destinations follow the board live; the working copy does not.
    // Observers copied before a change still run after the window that held
    // this sheet went with the old board.
    QPointer<AISortRulesView> self(this);
    groupsObservation_ = board->groupsRevision.observe([self](auto) {
        if (self) self->refreshDestinations();
    });
    // A board that is no longer the open one is never written.
    currentObservation_ = app_.current.observe([self](const auto&) {
        if (self && !self->isCurrent()) self->reject();
    });
    rebuildRules();
}

// The QPointer held by the callbacks turns null only in the base class destructor, after this
// class's members are gone. The observations are therefore let go here, while the members are
// still whole.
AISortRulesView::~AISortRulesView() {
    groupsObservation_ = {};
    currentObservation_ = {};
}

bool AISortRulesView::isCurrent() const {
    auto board = board_.lock();
    // Compares identity, not content. The first test keeps an expired board from matching an app
    // that has no board open.
    return board && app_.current.get() == board;
}

// Points into the rules vector, so the result is good only until a rule is added, removed or
// moved. Handlers call this on each event and must accept null.
AISortRule* AISortRulesView::rule(const UUID& id) {
    for (AISortRule& rule : settings_.rules)
        if (rule.id == id) return &rule;
    return nullptr;
}

void AISortRulesView::saveRules() {
    // Repeats the check behind the button's enabled state, so the rule holds however this slot is
    // reached.
    if (!canSave(settings_)) return;
    if (!isCurrent()) return reject();
    // The lock cannot fail here, as isCurrent() has just matched the board with the open one. If
    // the board refuses the settings, the sheet stays open with the edits intact.
    if (board_.lock()->saveAISortRules(settings_)) accept();
}

void AISortRulesView::rebuildRules() {
    // Emptied before the boxes go, so refreshDestinations() can never reach a picker that is about
    // to be deleted.
    destinations_.clear();
    while (QLayoutItem* item = rulesLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, because the call often comes from a button or
            // picker inside the very box being removed, and deleting a sender during its own
            // signal would crash. Hiding keeps the old box from showing beside the new ones until
            // then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it leaves the widget alone. The
        // stretch at the end is an item without a widget and is removed here too.
        delete item;
    }
    if (settings_.rules.empty()) {
        QLabel* empty = ViewParts::plainLabel(rulesHost_, SheetTexts::kNoRules);
        empty->setObjectName("noRules");
        InkFollower::follow(empty, QPalette::WindowText, ViewStyle::secondary);
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        empty->setContentsMargins(0, style()->pixelMetric(QStyle::PM_LayoutTopMargin), 0,
                                  style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
        rulesLayout_->addWidget(empty);
        empty->show();
    }
    // Shown now rather than at the layout's next turn, so the sheet reads true at once.
    for (std::size_t i = 0; i < settings_.rules.size(); ++i) {
        QWidget* box = ruleBox(settings_.rules[i], i);
        rulesLayout_->addWidget(box);
        box->show();
    }
    // Spare height collects below the last box instead of spreading the boxes apart.
    rulesLayout_->addStretch(1);
    // The set of rules may have changed: one added with a blank value must disable Save, and
    // removing the only blank one must enable it again.
    refreshSave();
    fitHeight();
}

// Sizes the scroll area first and the sheet second, as the sheet's height includes the area's. The
// rules are measured at the width left inside the padding: a sheet 600 wide with a padding of 20
// would measure them at 560.
void AISortRulesView::fitHeight() {
    const int inner = kWidth - 2 * kPadding;
    const int content = rulesLayout_->hasHeightForWidth() ? rulesLayout_->totalHeightForWidth(inner)
                                                          : rulesLayout_->totalSizeHint().height();
    // A short list still gets the minimum height; one taller than the maximum keeps that height
    // and scrolls.
    area_->setFixedHeight(std::clamp(content, kRulesMinHeight, kRulesMaxHeight));
    // The sheet's height follows its content at its fixed width.
    layout()->activate();
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth)
                                                 : layout()->totalSizeHint().height());
}

QWidget* AISortRulesView::ruleBox(const AISortRule& shown, std::size_t index) {
    // The handlers below capture this copy of the id and not the reference, which points into the
    // rules vector and would no longer mean this rule after an add, move or removal.
    const UUID id = shown.id;
    auto* box = new QGroupBox(rulesHost_);
    box->setObjectName("aiSortRule");
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    rows->setSpacing(kBoxRowSpacing);

    auto* header = new QHBoxLayout;
    QLabel* number = ViewParts::plainLabel(box, QString(SheetTexts::kRule) + QString::number(index + 1));
    number->setFont(ViewStyle::font(ViewStyle::TextStyle::headline));
    header->addWidget(number);
    header->addStretch(1);
    QToolButton* up = iconButton(box, "arrow.up", SheetTexts::kMoveUpHelp, SheetTexts::kMoveUpLabel);
    QToolButton* down = iconButton(box, "arrow.down", SheetTexts::kMoveDownHelp, SheetTexts::kMoveDownLabel);
    QToolButton* remove = iconButton(box, "trash", SheetTexts::kRemoveHelp, SheetTexts::kRemoveLabel);
    // The ends of the list have nowhere to go. Of three rules, index 0 can only move down, and
    // index 2 can only move up because 2 + 1 is not below 3.
    up->setEnabled(index > 0);
    down->setEnabled(index + 1 < settings_.rules.size());
    connect(up, &QToolButton::clicked, this, [this, id] {
        move(settings_, id, -1);
        // Numbers and arrow states depend on position, so a move rebuilds all the boxes instead of
        // swapping two.
        rebuildRules();
    });
    connect(down, &QToolButton::clicked, this, [this, id] {
        move(settings_, id, +1);
        rebuildRules();
    });
    connect(remove, &QToolButton::clicked, this, [this, id] {
        std::erase_if(settings_.rules, [&](const AISortRule& each) { return each.id == id; });
        rebuildRules();
    });
    for (QToolButton* button : {up, down, remove}) header->addWidget(button);
    rows->addLayout(header);

    auto* matchRow = new QHBoxLayout;
    auto* matchPicker = new QWidget(box);
    matchPicker->setFixedWidth(kMatchWidth);
    auto* pickerRow = new QHBoxLayout(matchPicker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(ViewParts::plainLabel(matchPicker, SheetTexts::kMatch));
    auto* match = new QComboBox(matchPicker);
    match->setObjectName("matchPicker");
    for (AISortRule::Match each : kMatches) match->addItem(matchTitle(each));
    match->setCurrentIndex(static_cast<int>(shown.match));
    pickerRow->addWidget(match, 1);
    matchRow->addWidget(matchPicker);
    // activated fires only when the user picks an entry, so setting the index above does not come
    // back as an edit.
    connect(match, &QComboBox::activated, this, [this, id](int picked) {
        AISortRule* edited = rule(id);
        if (!edited || picked < 0 || picked >= 3) return;
        const AISortRule::Match before = edited->match;
        changeMatch(*edited, kMatches[picked]);
        // The kind decides which value editor the box holds, so a real change needs new boxes.
        // Picking the current kind again leaves the box and its text alone.
        if (edited->match != before) rebuildRules();
    });
    if (shown.match == AISortRule::Match::fileType) {
        auto* category = new QComboBox(box);
        category->setObjectName("categoryPicker");
        category->setAccessibleName(SheetTexts::kFileTypeLabel);
        for (FileCategory each : kAllFileCategories)
            category->addItem(QString::fromUtf8(displayName(each).data(), static_cast<int>(displayName(each).size())));
        // A stored category outside the list shows no entry and stays as it is.
        const std::optional<FileCategory> stored = parseFileCategory(shown.value);
        // Turns the category into its position in the list, so the third one gives 2. Text that
        // does not parse gives -1, which QComboBox takes as no selection.
        const auto at = stored ? std::find(kAllFileCategories.begin(), kAllFileCategories.end(), *stored) -
                                     kAllFileCategories.begin()
                               : -1;
        category->setCurrentIndex(static_cast<int>(at));
        connect(category, &QComboBox::activated, this, [this, id](int picked) {
            AISortRule* edited = rule(id);
            if (!edited || picked < 0 || picked >= static_cast<int>(kAllFileCategories.size())) return;
            // Stores the category's own text and not its display name, because parseFileCategory()
            // has to read it back when the box is next built.
            edited->value = std::string(text(kAllFileCategories[static_cast<std::size_t>(picked)]));
            refreshSave();
        });
        matchRow->addWidget(category, 1);
    } else {
        auto* value = new QLineEdit(box);
        value->setObjectName("ruleText");
        value->setAccessibleName(SheetTexts::kRuleTextLabel);
        value->setPlaceholderText(shown.match == AISortRule::Match::nameContains ? SheetTexts::kNamePlaceholder
                                                                                : SheetTexts::kFolderPlaceholder);
        value->setText(QString::fromStdString(shown.value));
        // textEdited reports typing but not setText(). The handler refreshes only the Save button,
        // since a rebuild would replace the field under the user's cursor at each keystroke.
        connect(value, &QLineEdit::textEdited, this, [this, id](const QString& typed) {
            if (AISortRule* edited = rule(id)) edited->value = typed.toStdString();
            refreshSave();
        });
        matchRow->addWidget(value, 1);
    }
    rows->addLayout(matchRow);

    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(ViewParts::plainLabel(box, SheetTexts::kThen));
    auto* destination = new QComboBox(box);
    destination->setObjectName("destinationPicker");
    fillDestinations(destination, shown, groups(board_.lock()->document()));
    connect(destination, &QComboBox::activated, this, [this, id, destination](int picked) {
        AISortRule* edited = rule(id);
        if (!edited) return;
        // Each entry carries a group's id as text. The leave-in-place entry carries none, which
        // becomes a rule without a destination.
        const QString chosen = destination->itemData(picked).toString();
        edited->destination = chosen.isEmpty() ? std::nullopt : UUID::parse(chosen.toStdString());
    });
    destinationRow->addWidget(destination, 1);
    rows->addLayout(destinationRow);
    // Registers the picker so that refreshDestinations() can refill it when the board's groups
    // change.
    destinations_.emplace_back(id, destination);
    return box;
}

// Entry 0 leaves files in place, the groups follow, and a destination missing from the groups gets
// an extra entry at the end. With groups A and B, a rule for B selects entry 2, and a rule for a
// missing C selects an added entry 3.
void AISortRulesView::fillDestinations(QComboBox* combo, const AISortRule& rule,
                                       const std::vector<CanvasItem>& groups) const {
    // Clearing and refilling moves the current index several times; listeners on the picker should
    // not see those steps.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(SheetTexts::kLeaveInPlace, QString());
    int selected = 0;
    for (const CanvasItem& group : groups) {
        const std::string title = group.text && !group.text->empty() ? *group.text : SheetTexts::kUntitled;
        combo->addItem(QString(SheetTexts::kFileInto) + DataText::singleLine(title), QString::fromStdString(group.id.text()));
        if (rule.destination == group.id) selected = combo->count() - 1;
    }
    // No group can sit at index 0, so 0 here means that the destination was not found. Showing it
    // as unavailable keeps the rule from looking as if it left files in place.
    if (rule.destination && selected == 0) {
        combo->addItem(SheetTexts::kUnavailableGroup, QString::fromStdString(rule.destination->text()));
        selected = combo->count() - 1;
    }
    combo->setCurrentIndex(selected);
}

// Refills the pickers in place instead of rebuilding, so a text being typed keeps its field and
// focus. The rules themselves do not change: a destination that vanished stays in the working copy
// and is selected again if its group returns.
void AISortRulesView::refreshDestinations() {
    auto board = board_.lock();
    if (!board) return;
    // Collected once and shared by the pickers, as sorting the groups for each rule would repeat
    // the same work.
    const std::vector<CanvasItem> found = groups(board->document());
    for (const auto& [id, combo] : destinations_)
        if (const AISortRule* shown = rule(id)) fillDestinations(combo, *shown, found);
}

void AISortRulesView::refreshSave() { save_->setEnabled(canSave(settings_)); }

}  // namespace tesselwick
