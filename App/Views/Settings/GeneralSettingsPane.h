#pragma once

#include <QPushButton>
#include <memory>
#include <vector>

#include "Runtime/Published.h"
#include "Views/Settings/SettingsForm.h"

namespace tesselwick {

class AppSettings;
class Updates;

// The General pane: appearance, the Shelf's edge, folders, the group
// animation and pinching. Controls show the published values and write only
// on the user's own signals, so showing a value never stores or applies it again.
class GeneralSettingsPane : public SettingsForm {
public:
    // Without `updates` the pane has no "Updates" section.
    GeneralSettingsPane(AppSettings& settings, std::shared_ptr<Updates> updates, QWidget* parent = nullptr);

private:
    void build();
    void buildUpdates();
    void observe();
    void showAppearance();
    void showGroupAnimation();

    AppSettings& settings_;
    QButtonGroup* appearance_ = nullptr;
    QCheckBox* edgeReveal_ = nullptr;
    QCheckBox* subfolders_ = nullptr;
    QComboBox* groupAnimation_ = nullptr;
    QLabel* animationCaption_ = nullptr;
    QCheckBox* pinchGroups_ = nullptr;
    std::shared_ptr<Updates> updates_;
    QCheckBox* automaticUpdates_ = nullptr;
    QPushButton* checkNow_ = nullptr;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
