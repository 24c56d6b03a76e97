/*
 * Builds the settings page where the user lets AI apps connect, picks an app, copies or installs
 * its setup, and changes the port or token. Controls write to the settings or the server, and
 * observers of those values call the show functions, which redraw from the stored state. The
 * chosen app, the last copy and the last install problem live in the pane alone, so the code that
 * changes them redraws by itself. The server may be null: the status then reads as off, and only
 * the section with the switch is visible.
 */
#include "Views/Settings/AIAppsSettingsPane.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "Foundation/DateTexts.h"
#include "Model/AppSettings.h"
#include "Views/Settings/RoundedFrame.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"

namespace tesselwick {

namespace {

constexpr int kSnippetPadding = 10;
constexpr int kSnippetRadius = 8;
constexpr int kClientNameWidth = 300;

// The setup text: read-only, selectable, monospaced, wrapping anywhere it
// must, and exactly as tall as its lines.
class SetupText final : public QTextEdit {
public:
    // Both scroll bars are off because the widget grows to fit its text. Two events can change the
    // height needed, new contents and a new width, and both lead to fit().
    SetupText() {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Takes the callout size, so the setup text matches the instruction above it although the
        // font family differs.
        mono.setPixelSize(ViewStyle::font(ViewStyle::TextStyle::callout).pixelSize());
        setFont(mono);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("background: transparent;"));
        connect(document(), &QTextDocument::contentsChanged, this, [this] { fit(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        // The width comes first, because the document's height depends on where its lines wrap.
        // The height is rounded up, so 50.4 becomes 51 and the last line is not clipped.
        document()->setTextWidth(viewport()->width());
        const int height = static_cast<int>(std::ceil(document()->size().height())) + 2 * frameWidth();
        // A changed height causes another resize event, which calls fit() again; the comparison
        // ends that round once the height has settled.
        if (height != this->height()) setFixedHeight(height);
    }
};

}  // namespace

// The fixed texts cover the ordinary states. A failure leaves the switch and shows the
// controller's own message in red.
AIAppsSettingsPane::Status AIAppsSettingsPane::status(const MCPController::Status& status) {
    using Kind = MCPController::Status::Kind;
    switch (status.kind) {
    case Kind::off: return {"Off. AI apps can’t see or change anything in Tesselwick.", Status::Ink::secondary};
    case Kind::starting: return {"Starting…", Status::Ink::secondary};
    case Kind::running:
        return {"On for apps on this computer only, while Tesselwick is open.", Status::Ink::green};
    case Kind::failed: break;
    }
    return {status.message, Status::Ink::red};
}

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// newly added app. The general text after it serves apps without steps of their own.
std::string AIAppsSettingsPane::instruction(AIApp app) {
    switch (app) {
    case AIApp::claudeCode: return "Run this once in a terminal:";
    case AIApp::claudeDesktop:
        return "Click Add to Claude, then Install. Or add this to Claude’s claude_desktop_config.json and restart "
               "Claude:";
    case AIApp::codex:
        return "Add this to ~/.codex/config.toml. The ChatGPT app for Mac reads the same file (its Settings > "
               "Plugins).";
    case AIApp::chatGPTTunnel:
        return "For ChatGPT on the web or your phone, which can’t reach this computer directly. Needs ChatGPT "
               "Developer Mode (workspaces; personal Plus accounts may not see tunnels yet). 1. Install OpenAI’s "
               "tunnel client: brew install openai/tools/tunnel-client. 2. On OpenAI’s Tunnels page, create a tunnel "
               "and an API key with Tunnels Read and Use. 3. Run this in a terminal with your tunnel id and key, and "
               "keep it running. 4. In ChatGPT: Settings > Plugins > Add custom MCP server, Connection: Tunnel.";
    case AIApp::cursor: return "Click Add to Cursor. Or add this to ~/.cursor/mcp.json:";
    case AIApp::vsCode:
        return "Click Add to VS Code. Or add this to VS Code’s mcp.json (MCP: Open User Configuration):";
    case AIApp::windsurf:
        return "Add this to ~/.codeium/windsurf/mcp_config.json and refresh Windsurf’s MCP servers:";
    case AIApp::other: break;
    }
    return "For any app that connects to MCP servers over HTTP (Streamable HTTP):";
}

// An empty title means the app has no install action, and showApp() hides the button for it.
std::string AIAppsSettingsPane::installTitle(AIApp app) {
    switch (app) {
    case AIApp::claudeDesktop: return "Add to Claude";
    case AIApp::chatGPTTunnel: return "Open OpenAI’s Tunnels Page";
    case AIApp::cursor: return "Add to Cursor";
    case AIApp::vsCode: return "Add to VS Code";
    default: return {};
    }
}

// Reads the number by the rules of the default locale, after trimming. Group separators are
// refused, so "8,080" is not taken for 8080 where the comma groups digits. Empty text, other
// characters or a value too large for 64 bits give nullopt.
std::optional<std::int64_t> AIAppsSettingsPane::parsePort(const QString& text) {
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const qlonglong value = locale.toLongLong(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

AIAppsSettingsPane::AIAppsSettingsPane(AppSettings& settings, std::shared_ptr<MCPController> server,
                                       std::function<Date()> now, QWidget* parent)
    : SettingsForm(parent), settings_(settings), server_(std::move(server)), now_(std::move(now)) {
    // The sections appear in the order they are built. observe() must come last, since it runs the
    // show functions, which use widgets from all four builders.
    buildSwitch();
    buildSetUp();
    buildClients();
    buildAdvanced();
    observe();
}

void AIAppsSettingsPane::buildSwitch() {
    QVBoxLayout* rows = addSection();
    enabled_ = addToggle(rows, tr("Let AI apps use Tesselwick"), QStringLiteral("mcpEnabled"));
    // clicked is sent for the user's clicks and not when code sets the box, so redrawing it from
    // the setting does not write the setting again.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { settings_.mcpEnabled.set(on); });
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("mcpStatus"));
    // The text may be an error message, so characters that look like markup must show as they are.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    rows->addWidget(status_);
    addCaption(rows, tr("Your AI app can list your boards and groups, search files by name, contents, and meaning, "
                        "show files here, and organize boards: move and reorder cards, make groups and labeled rows, "
                        "arrange groups, and sort the Inbox. Board changes never move files on disk. Before every "
                        "change, the board’s arrangement is saved to its history (Ctrl+Alt+Z), so you can bring back "
                        "any earlier one. Converting files always asks you first."));
}

void AIAppsSettingsPane::buildSetUp() {
    QVBoxLayout* rows = addSection(tr("Set up"), &setUpBox_);
    appPicker_ = addPicker(rows, tr("App"), QStringLiteral("aiApp"));
    // Items follow the order of kAllAIApps, because both the handler below and showApp() translate
    // between app and index by position alone.
    for (AIApp app : kAllAIApps) appPicker_->addItem(text(title(app)));
    connect(appPicker_, &QComboBox::activated, this,
            [this](int index) { choose(kAllAIApps[static_cast<std::size_t>(index)]); });
    instruction_ = new QLabel;
    instruction_->setObjectName(QStringLiteral("setupInstruction"));
    instruction_->setTextFormat(Qt::PlainText);
    instruction_->setWordWrap(true);
    instruction_->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    rows->addWidget(instruction_);
    // The button starts without a text; showApp() gives it one, or hides it, for the app chosen.
    install_ = addButton({}, QStringLiteral("install"));
    rows->addWidget(install_, 0, Qt::AlignLeft);
    connect(install_, &QPushButton::clicked, this, [this] { install(); });
    problemLabel_ = addCaption(rows, {}, QStringLiteral("installProblem"));
    InkFollower::follow(problemLabel_, QPalette::WindowText, ViewStyle::red);
    problemLabel_->setForegroundRole(QPalette::WindowText);

    auto* block = new RoundedFrame(
        [](const QPalette& palette) { return ViewStyle::withAlpha(ViewStyle::primary(palette), 0.05); }, kSnippetRadius);
    block->setObjectName(QStringLiteral("setupBlock"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(kSnippetPadding, kSnippetPadding, kSnippetPadding, kSnippetPadding);
    row->setSpacing(kSnippetPadding);
    snippet_ = new SetupText;
    snippet_->setObjectName(QStringLiteral("setupText"));
    row->addWidget(snippet_, 1, Qt::AlignTop);
    copy_ = addButton(tr("Copy"), QStringLiteral("copySetup"));
    row->addWidget(copy_, 0, Qt::AlignTop);
    connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
    rows->addWidget(block);
    addCaption(rows, tr("Your AI app reads the file names and results it asks for. With a cloud AI such as Claude or "
                        "ChatGPT, those go to the company that runs it; Tesselwick itself sends nothing."));
}

void AIAppsSettingsPane::buildClients() {
    // Only the empty section is made here; showClients() fills it and builds it again whenever the
    // list changes.
    clientRows_ = addSection(tr("Connected since Tesselwick opened"), &clientsBox_);
}

void AIAppsSettingsPane::buildAdvanced() {
    QVBoxLayout* rows = addSection(tr("Advanced"), &advancedBox_);
    port_ = new QLineEdit;
    port_->setObjectName(QStringLiteral("mcpPort"));
    port_->setAccessibleName(tr("Port"));
    auto* portRow = new QHBoxLayout;
    auto* portLabel = new QLabel(tr("Port"));
    portLabel->setBuddy(port_);
    portRow->addWidget(portLabel);
    portRow->addWidget(port_, 1);
    rows->addLayout(portRow);
    // editingFinished comes with Return or when the field loses focus, so a half-typed port is not
    // stored.
    connect(port_, &QLineEdit::editingFinished, this, [this] { commitPort(); });
    auto* tokenRow = new QHBoxLayout;
    newToken_ = addButton(tr("New Token"), QStringLiteral("newToken"));
    tokenRow->addWidget(newToken_);
    connect(newToken_, &QPushButton::clicked, this, [this] {
        // Nothing is redrawn here: the observer of the token rewrites the setup text when the
        // token changes.
        if (server_) server_->resetToken();
    });
    auto* caption = new QVBoxLayout;
    addCaption(caption, tr("Apps set up with the old token stop working until you set them up again."));
    tokenRow->addLayout(caption, 1);
    rows->addLayout(tokenRow);
}

void AIAppsSettingsPane::observe() {
    showChecked(enabled_, settings_.mcpEnabled.get());
    observations_.push_back(settings_.mcpEnabled.observe([this](const bool& on) {
        showChecked(enabled_, on);
        showSections();
    }));
    observations_.push_back(settings_.mcpPort.observe([this](const std::int64_t&) {
        showPort();
        // The setup text names the port; what was copied before names the old one.
        copied_.reset();
        showSnippet();
    }));
    if (server_) {
        observations_.push_back(server_->status.observe([this](const auto&) { showStatus(); }));
        observations_.push_back(server_->token.observe([this](const auto&) {
            showSnippet();
            showSections();
        }));
        observations_.push_back(server_->recentClients.observe([this](const auto&) { showClients(); }));
    }
    // Fills the widgets once from the present state. The sections come last, when the texts inside
    // them are ready.
    showStatus();
    showApp();
    showClients();
    showPort();
    showSections();
}

void AIAppsSettingsPane::showStatus() {
    const Status shown = status(server_ ? server_->status.get() : MCPController::Status::off());
    status_->setText(text(shown.text));
    // The ink is a function of the palette, not a fixed colour, so the follower can work out the
    // colour from the palette in use.
    SymbolIcons::Ink ink = ViewStyle::secondary;
    switch (shown.ink) {
    case Status::Ink::secondary: break;
    case Status::Ink::green: ink = ViewStyle::green; break;
    case Status::Ink::red: ink = ViewStyle::red; break;
    }
    InkFollower::follow(status_, QPalette::WindowText, ink);
}

void AIAppsSettingsPane::showSections() {
    // Setting up makes sense only with the switch on and a token present. With the switch on but
    // the token still empty, these sections stay hidden until the token's observer calls this
    // again.
    const bool ready = settings_.mcpEnabled.get() && server_ && !server_->token.get().empty();
    setUpBox_->setVisible(ready);
    advancedBox_->setVisible(ready);
    clientsBox_->setVisible(ready && server_ && !server_->recentClients.get().empty());
}

void AIAppsSettingsPane::choose(AIApp app) {
    // Picking the app already shown changes nothing, so its "Copied" label and install problem
    // stay.
    if (app == app_) return;
    app_ = app;
    // Both belong to the app shown before and would be misleading beside the new one.
    copied_.reset();
    problem_.reset();
    showApp();
}

void AIAppsSettingsPane::showApp() {
    {
        // Signals are blocked only within these braces, so setting the index from code is not
        // taken for the user's choice.
        QSignalBlocker blocker(appPicker_);
        appPicker_->setCurrentIndex(
            static_cast<int>(std::find(kAllAIApps.begin(), kAllAIApps.end(), app_) - kAllAIApps.begin()));
    }
    instruction_->setText(text(instruction(app_)));
    const std::string installing = installTitle(app_);
    install_->setText(text(installing));
    install_->setVisible(!installing.empty());
    problemLabel_->setText(problem_ ? text(*problem_) : QString());
    problemLabel_->setVisible(problem_.has_value());
    showSnippet();
}

// Shows the setup text for the current app and the matching label on the copy button. It runs
// after a change of app, port or token and after a copy.
void AIAppsSettingsPane::showSnippet() {
    const std::string setup = server_ ? server_->snippet(app_) : std::string();
    // Setting the text again would drop the user's selection even if nothing differs, so it is
    // replaced only when it has changed.
    if (snippet_->toPlainText() != text(setup)) snippet_->setPlainText(text(setup));
    // copied_ holds the text of the app last copied, so the button reads "Copied" only while that
    // app is shown; an empty copied_ equals no app. The namespace is spelled out to reach the
    // function for apps and not the pane's own text().
    copy_->setText(copied_ == std::string(tesselwick::text(app_)) ? tr("Copied") : tr("Copy"));
}

void AIAppsSettingsPane::install() {
    if (!server_) return;
    // A failed install is kept as a message under the button instead of leaving the slot as an
    // exception, and a later success clears it. showApp() then redraws in both cases.
    try {
        server_->install(app_);
        problem_.reset();
    } catch (const std::exception& error) {
        problem_ = error.what();
    }
    showApp();
}

void AIAppsSettingsPane::copy() {
    // Plain text only: no rich copy of the token lingers anywhere else.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), snippet_->toPlainText().toUtf8());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    copied_ = std::string(tesselwick::text(app_));
    showSnippet();
}

void AIAppsSettingsPane::showClients() {
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted here.
    // It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = clientRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<MCPController::RecentClient> clients =
        server_ ? server_->recentClients.get() : std::vector<MCPController::RecentClient>{};
    Calendar calendar = Calendar::current();
    for (const auto& client : clients) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("client"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new QLabel;
        name->setObjectName(QStringLiteral("clientName"));
        name->setTextFormat(Qt::PlainText);
        // Names are cut to 300 pixels as measured in the label's own font, so a long one cannot
        // widen the page.
        name->setText(name->fontMetrics().elidedText(text(client.name), Qt::ElideRight, kClientNameWidth));
        std::string when;
        // If the date cannot be put into words, the client is still listed, with its date left
        // blank.
        try {
            when = DateTexts::relative(calendar, client.date, now_());
        } catch (const std::exception&) {
        }
        auto* date = new QLabel(text(when));
        date->setObjectName(QStringLiteral("clientDate"));
        date->setTextFormat(Qt::PlainText);
        date->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(name, 1);
        line->addWidget(date, 0, Qt::AlignRight);
        clientRows_->addWidget(row);
    }
    // The section's visibility depends on whether there are clients, so it is checked again after
    // each rebuild.
    showSections();
}

void AIAppsSettingsPane::showPort() { port_->setText(QString::number(settings_.mcpPort.get())); }

// A new number goes into the settings, whose observer redraws the field and the setup text. With
// 8000 stored, "9000 " stores 9000, while "abc" or "8000" just puts 8000 back into the field.
void AIAppsSettingsPane::commitPort() {
    const auto port = parsePort(port_->text());
    // Anything else shows the stored port again.
    if (port && *port != settings_.mcpPort.get()) {
        settings_.mcpPort.set(*port);
    } else {
        showPort();
    }
}

}  // namespace tesselwick
