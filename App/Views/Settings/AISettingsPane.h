#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <vector>

#include "AI/OnDeviceNamer.h"
#include "Runtime/Published.h"
#include "Views/Settings/SettingsForm.h"

namespace tesselwick {

class AppSettings;

// The AI pane: how groups are named, reading file contents, what cloud
// naming may send, and the API key. The key typed here goes only to the
// settings (and so the keyring); the field forgets it at once.
class AISettingsPane : public SettingsForm {
public:
    static constexpr const char* kKeyPlaceholder = "sk-ant-…";
    static constexpr const char* kSavedKeyPlaceholder = "Saved in keyring";

    struct Services {
        // Empties the analysis cache of the open store, if there is one; none:
        // the button only says it cleared.
        std::function<void()> clearAnalysisCache;
        // This system's on-device model by default: unsupported.
        std::function<OnDeviceNamer::Status()> onDeviceStatus = [] { return OnDeviceNamer::status(); };
    };

    AISettingsPane(AppSettings& settings, Services services, QWidget* parent = nullptr);

private:
    void buildNaming();
    void buildContents();
    void buildCloud();
    void buildKey();
    void observe();
    void showNaming();
    void showPolicy();
    void showKey();
    void saveKey();

    AppSettings& settings_;
    Services services_;
    QComboBox* naming_ = nullptr;
    QLabel* namingStatus_ = nullptr;
    QCheckBox* analyzeContents_ = nullptr;
    QPushButton* clearCache_ = nullptr;
    QCheckBox* cloudEnabled_ = nullptr;
    QCheckBox* sendFileNames_ = nullptr;
    QCheckBox* sendSnippets_ = nullptr;
    QLineEdit* key_ = nullptr;
    QPushButton* saveKey_ = nullptr;
    QPushButton* removeKey_ = nullptr;
    QLabel* keyMessage_ = nullptr;
    QLineEdit* model_ = nullptr;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
