#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.h"
#include "MCP/AIAppSetup.h"
#include "MCP/MCPController.h"
#include "Runtime/Published.h"
#include "Views/Settings/SettingsForm.h"

namespace tesselwick {

class AppSettings;

// The AI Apps pane: the switch of the local MCP service and its state, how
// to set up each AI app (an install button where one exists, a setup text to
// copy), the apps that connected, the port and a new token. It follows the
// service's published state; the token shows only inside the setup text.
class AIAppsSettingsPane : public SettingsForm {
public:
    struct Status {
        enum class Ink { secondary, green, red };
        std::string text;
        Ink ink = Ink::secondary;
    };
    // The status line for the service's state.
    static Status status(const MCPController::Status& status);
    // What the "Set up" section says for the app, and its install button's title (empty: none).
    static std::string instruction(AIApp app);
    static std::string installTitle(AIApp app);
    // The port field's text as a port: a whole number in the user's locale
    // without group separators, else nothing.
    static std::optional<std::int64_t> parsePort(const QString& text);

    // `now` gives the time the connection dates are told against.
    AIAppsSettingsPane(AppSettings& settings, std::shared_ptr<MCPController> server,
                       std::function<Date()> now = Date::now, QWidget* parent = nullptr);

    AIApp chosenApp() const { return app_; }

private:
    void buildSwitch();
    void buildSetUp();
    void buildClients();
    void buildAdvanced();
    void observe();
    void showStatus();
    void showSections();
    void showApp();
    void showSnippet();
    void showClients();
    void showPort();
    void choose(AIApp app);
    void install();
    void copy();
    void commitPort();

    AppSettings& settings_;
    std::shared_ptr<MCPController> server_;
    std::function<Date()> now_;
    AIApp app_ = AIApp::claudeCode;
    std::optional<std::string> copied_;
    std::optional<std::string> problem_;

    QCheckBox* enabled_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* setUpBox_ = nullptr;
    QWidget* clientsBox_ = nullptr;
    QWidget* advancedBox_ = nullptr;
    QComboBox* appPicker_ = nullptr;
    QLabel* instruction_ = nullptr;
    QPushButton* install_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    QTextEdit* snippet_ = nullptr;
    QPushButton* copy_ = nullptr;
    QVBoxLayout* clientRows_ = nullptr;
    QLineEdit* port_ = nullptr;
    QPushButton* newToken_ = nullptr;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
