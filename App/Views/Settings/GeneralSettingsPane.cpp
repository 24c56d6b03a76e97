#include "Views/Settings/GeneralSettingsPane.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "Model/AppSettings.h"
#include "Model/GroupAnimationTexts.h"
#include "Model/Updates.h"

namespace tesselwick {

GeneralSettingsPane::GeneralSettingsPane(AppSettings& settings, std::shared_ptr<Updates> updates, QWidget* parent)
    : SettingsForm(parent), settings_(settings), updates_(std::move(updates)) {
    build();
    if (updates_) buildUpdates();
    observe();
}

void GeneralSettingsPane::buildUpdates() {
    QVBoxLayout* rows = addSection(tr("Updates"));
    automaticUpdates_ =
        addToggle(rows, tr("Check for updates automatically"), QStringLiteral("automaticallyChecksForUpdates"));
    Updater& updater = updates_->updater();
    showChecked(automaticUpdates_, updater.automaticallyChecksForUpdates());
    // The updater holds the choice: show what it kept, which may not be what was asked.
    connect(automaticUpdates_, &QCheckBox::clicked, this, [this](bool on) {
        Updater& updater = updates_->updater();
        updater.setAutomaticallyChecksForUpdates(on);
        showChecked(automaticUpdates_, updater.automaticallyChecksForUpdates());
    });
    addCaption(rows, QString::fromStdString(updates_->caption()), QStringLiteral("updatesCaption"));
    checkNow_ = new QPushButton(tr("Check Now"));
    checkNow_->setObjectName(QStringLiteral("checkNow"));
    checkNow_->setAutoDefault(false);
    rows->addWidget(checkNow_, 0, Qt::AlignLeft);
    connect(checkNow_, &QPushButton::clicked, this, [this] { updates_->checkForUpdates(); });
    checkNow_->setEnabled(updates_->canCheck.get());
    observations_.push_back(updates_->canCheck.observe([this](const bool& can) { checkNow_->setEnabled(can); }));
}

void GeneralSettingsPane::build() {
    QVBoxLayout* rows = addSection();
    QStringList appearances;
    for (AppAppearance appearance : kAllAppAppearances) appearances << text(appAppearanceTitle(appearance));
    appearance_ = addSegmented(rows, tr("Appearance"), appearances, QStringLiteral("appearance"));
    connect(appearance_, &QButtonGroup::idClicked, this,
            [this](int index) { settings_.appearance.set(kAllAppAppearances[static_cast<std::size_t>(index)]); });

    edgeReveal_ = addToggle(rows, tr("Show the Shelf when the pointer rests on the right edge of the screen"),
                            QStringLiteral("shelfEdgeReveal"));
    connect(edgeReveal_, &QCheckBox::clicked, this, [this](bool on) { settings_.shelfEdgeReveal.set(on); });
    subfolders_ =
        addToggle(rows, tr("Include subfolders when adding a folder"), QStringLiteral("includeSubfoldersByDefault"));
    connect(subfolders_, &QCheckBox::clicked, this, [this](bool on) { settings_.includeSubfoldersByDefault.set(on); });
    addCaption(rows, tr("You can change this per folder from its menu in the sidebar. Large folders show their first "
                        "20,000 files."));

    groupAnimation_ = addPicker(rows, tr("Group animation"), QStringLiteral("groupAnimation"));
    for (GroupAnimation animation : kAllGroupAnimations)
        groupAnimation_->addItem(text(groupAnimationTexts(animation).title));
    connect(groupAnimation_, &QComboBox::activated, this,
            [this](int index) { settings_.groupAnimation.set(kAllGroupAnimations[static_cast<std::size_t>(index)]); });
    animationCaption_ = addCaption(rows, {}, QStringLiteral("groupAnimationCaption"));

    pinchGroups_ = addToggle(rows, tr("Pinch a group to open or close it"), QStringLiteral("pinchGroups"));
    connect(pinchGroups_, &QCheckBox::clicked, this, [this](bool on) { settings_.pinchGroups.set(on); });
    addCaption(rows, tr("Pinch out on a ball to open it, or pinch in on a group’s title to close it. The animation "
                        "follows your fingers; let go early to change your mind."));
}

void GeneralSettingsPane::observe() {
    showAppearance();
    showChecked(edgeReveal_, settings_.shelfEdgeReveal.get());
    showChecked(subfolders_, settings_.includeSubfoldersByDefault.get());
    showChecked(pinchGroups_, settings_.pinchGroups.get());
    showGroupAnimation();
    observations_.push_back(settings_.appearance.observe([this](const AppAppearance&) { showAppearance(); }));
    observations_.push_back(
        settings_.shelfEdgeReveal.observe([this](const bool& on) { showChecked(edgeReveal_, on); }));
    observations_.push_back(
        settings_.includeSubfoldersByDefault.observe([this](const bool& on) { showChecked(subfolders_, on); }));
    observations_.push_back(settings_.pinchGroups.observe([this](const bool& on) { showChecked(pinchGroups_, on); }));
    observations_.push_back(settings_.groupAnimation.observe([this](const GroupAnimation&) { showGroupAnimation(); }));
}

void GeneralSettingsPane::showAppearance() {
    const auto position = std::find(kAllAppAppearances.begin(), kAllAppAppearances.end(), settings_.appearance.get());
    QAbstractButton* button = appearance_->button(static_cast<int>(position - kAllAppAppearances.begin()));
    QSignalBlocker blocker(appearance_);
    if (button) button->setChecked(true);
}

void GeneralSettingsPane::showGroupAnimation() {
    const GroupAnimation animation = settings_.groupAnimation.get();
    const auto position = std::find(kAllGroupAnimations.begin(), kAllGroupAnimations.end(), animation);
    {
        QSignalBlocker blocker(groupAnimation_);
        groupAnimation_->setCurrentIndex(static_cast<int>(position - kAllGroupAnimations.begin()));
    }
    animationCaption_->setText(text(groupAnimationTexts(animation).description) + text(kReducedMotionNote));
}

}  // namespace tesselwick
