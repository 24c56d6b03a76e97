#include "Views/Settings/AISettingsPane.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include "Model/AppSettings.h"
#include "Model/NamingStatus.h"
#include "Model/SettingsTexts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

std::string_view namingTitle(GroupNaming naming) {
    switch (naming) {
        case GroupNaming::appleIntelligence:
            return SettingsTexts::onDeviceNamingTitle;
        case GroupNaming::keywords:
            return SettingsTexts::keywordNamingTitle;
        case GroupNaming::cloud:
            break;
    }
    return SettingsTexts::cloudNamingTitle;
}

// Return in a field of the window must press nothing.
QPushButton* plainButton(const QString& title, const QString& name) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

AISettingsPane::AISettingsPane(AppSettings& settings, Services services, QWidget* parent)
    : SettingsForm(parent), settings_(settings), services_(std::move(services)) {
    buildNaming();
    buildContents();
    buildCloud();
    buildKey();
    observe();
}

void AISettingsPane::buildNaming() {
    QVBoxLayout* rows = addSection(tr("Group names"));
    naming_ = addPicker(rows, tr("Name groups with"), QStringLiteral("groupNaming"));
    for (GroupNaming naming : kAllGroupNamings) naming_->addItem(text(namingTitle(naming)));
    connect(naming_, &QComboBox::activated, this,
            [this](int index) { settings_.groupNaming.set(kAllGroupNamings[static_cast<std::size_t>(index)]); });
    namingStatus_ = addCaption(rows, {}, QStringLiteral("namingStatus"));
}

void AISettingsPane::buildContents() {
    QVBoxLayout* rows = addSection(tr("On this computer"));
    analyzeContents_ = addToggle(rows, tr("Read file contents for Organize by Map"), QStringLiteral("analyzeContents"));
    connect(analyzeContents_, &QCheckBox::clicked, this, [this](bool on) { settings_.analyzeContents.set(on); });
    addCaption(rows, tr("Uses on-device text and image analysis on file names, the first page of PDFs, the start of "
                        "text files, and image content. Nothing leaves your computer. Short excerpts and image "
                        "features are cached in Tesselwick’s own library so the next run is faster."));
    clearCache_ = plainButton(tr("Clear Analysis Cache"), QStringLiteral("clearAnalysisCache"));
    rows->addWidget(clearCache_, 0, Qt::AlignLeft);
    connect(clearCache_, &QPushButton::clicked, this, [this] {
        if (services_.clearAnalysisCache) services_.clearAnalysisCache();
        clearCache_->setText(tr("Cleared"));
        clearCache_->setEnabled(false);
    });
}

void AISettingsPane::buildCloud() {
    QVBoxLayout* rows = addSection(tr("Cloud naming (optional)"));
    cloudEnabled_ = addToggle(rows, tr("Use an AI provider to name groups and suggest tidy-ups"),
                              QStringLiteral("aiPolicy.enabled"));
    sendFileNames_ = addToggle(rows, tr("Send file names"), QStringLiteral("aiPolicy.sendFileNames"));
    sendSnippets_ = addToggle(rows, tr("Send short text excerpts (up to 160 characters, 5 per group)"),
                              QStringLiteral("aiPolicy.sendSnippets"));
    auto write = [this](bool AISharingPolicy::*field) {
        return [this, field](bool on) {
            AISharingPolicy policy = settings_.aiPolicy.get();
            policy.*field = on;
            settings_.aiPolicy.set(policy);
        };
    };
    connect(cloudEnabled_, &QCheckBox::clicked, this, write(&AISharingPolicy::enabled));
    connect(sendFileNames_, &QCheckBox::clicked, this, write(&AISharingPolicy::sendFileNames));
    connect(sendSnippets_, &QCheckBox::clicked, this, write(&AISharingPolicy::sendSnippets));
    addCaption(rows, tr("Off by default. When on, Tesselwick sends up to 20 file names per group to Anthropic’s API "
                        "after the on-device map is built, plus excerpts only if you allow them. File contents are "
                        "never uploaded."));
}

void AISettingsPane::buildKey() {
    QVBoxLayout* rows = addSection(tr("Anthropic API key"));
    auto* row = new QHBoxLayout;
    key_ = new QLineEdit;
    key_->setObjectName(QStringLiteral("apiKey"));
    key_->setEchoMode(QLineEdit::Password);
    key_->setAccessibleName(tr("Anthropic API key"));
    saveKey_ = plainButton(tr("Save"), QStringLiteral("saveAPIKey"));
    removeKey_ = plainButton(tr("Remove"), QStringLiteral("removeAPIKey"));
    row->addWidget(key_, 1);
    row->addWidget(saveKey_);
    row->addWidget(removeKey_);
    rows->addLayout(row);
    connect(key_, &QLineEdit::textEdited, this,
            [this](const QString& draft) { saveKey_->setEnabled(!draft.isEmpty()); });
    connect(saveKey_, &QPushButton::clicked, this, [this] { saveKey(); });
    connect(removeKey_, &QPushButton::clicked, this, [this] { settings_.setAPIKey(""); });

    keyMessage_ = addCaption(rows, {}, QStringLiteral("apiKeyMessage"));
    InkFollower::follow(keyMessage_, QPalette::WindowText, ViewStyle::red);
    keyMessage_->setForegroundRole(QPalette::WindowText);

    model_ = new QLineEdit;
    model_->setObjectName(QStringLiteral("aiModel"));
    auto* modelRow = new QHBoxLayout;
    auto* modelLabel = new QLabel(tr("Model"));
    modelLabel->setBuddy(model_);
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(model_, 1);
    rows->addLayout(modelRow);
    connect(model_, &QLineEdit::textEdited, this,
            [this](const QString& model) { settings_.aiModel.set(model.toStdString()); });
    addCaption(rows, tr("The key is stored in your login keyring."));
}

void AISettingsPane::saveKey() {
    const QByteArray key = key_->text().toUtf8();
    // setText, not clear(): the typed key leaves no undo step behind.
    key_->setText(QString());
    saveKey_->setEnabled(false);
    settings_.setAPIKey(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
}

void AISettingsPane::observe() {
    showNaming();
    showPolicy();
    showKey();
    showChecked(analyzeContents_, settings_.analyzeContents.get());
    {
        QSignalBlocker blocker(model_);
        model_->setText(QString::fromStdString(settings_.aiModel.get()));
    }
    saveKey_->setEnabled(false);
    observations_.push_back(settings_.groupNaming.observe([this](const GroupNaming&) { showNaming(); }));
    observations_.push_back(settings_.aiPolicy.observe([this](const AISharingPolicy&) {
        showPolicy();
        showNaming();
    }));
    observations_.push_back(settings_.hasAPIKey.observe([this](const bool&) {
        showKey();
        showNaming();
    }));
    observations_.push_back(settings_.apiKeyMessage.observe([this](const std::optional<std::string>&) { showKey(); }));
    observations_.push_back(
        settings_.analyzeContents.observe([this](const bool& on) { showChecked(analyzeContents_, on); }));
    observations_.push_back(settings_.aiModel.observe([this](const std::string& model) {
        const QString shown = QString::fromStdString(model);
        if (model_->text() == shown) return;  // the user's own edit
        QSignalBlocker blocker(model_);
        model_->setText(shown);
    }));
}

void AISettingsPane::showNaming() {
    const auto position = std::find(kAllGroupNamings.begin(), kAllGroupNamings.end(), settings_.groupNaming.get());
    {
        QSignalBlocker blocker(naming_);
        naming_->setCurrentIndex(static_cast<int>(position - kAllGroupNamings.begin()));
    }
    const OnDeviceNamer::Status onDevice =
        services_.onDeviceStatus ? services_.onDeviceStatus() : OnDeviceNamer::Status::unsupported();
    namingStatus_->setText(QString::fromStdString(namingStatus(settings_, onDevice)));
}

void AISettingsPane::showPolicy() {
    // A disabled toggle still shows its stored value.
    const AISharingPolicy policy = settings_.aiPolicy.get();
    showChecked(cloudEnabled_, policy.enabled);
    showChecked(sendFileNames_, policy.sendFileNames);
    showChecked(sendSnippets_, policy.sendSnippets);
    sendFileNames_->setEnabled(policy.enabled);
    sendSnippets_->setEnabled(policy.enabled && policy.sendFileNames);
}

void AISettingsPane::showKey() {
    const bool hasKey = settings_.hasAPIKey.get();
    key_->setPlaceholderText(hasKey ? tr(kSavedKeyPlaceholder) : QString::fromUtf8(kKeyPlaceholder));
    removeKey_->setVisible(hasKey);
    const auto& message = settings_.apiKeyMessage.get();
    keyMessage_->setText(message ? QString::fromStdString(*message) : QString());
    keyMessage_->setVisible(message.has_value());
}

}  // namespace tesselwick
