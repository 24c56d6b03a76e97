#pragma once

#include <vector>

#include "Runtime/Published.h"
#include "Views/Settings/SettingsForm.h"

namespace tesselwick {

class AppSettings;

// The General pane: appearance, the Shelf's edge, folders, the group
// animation and pinching. Controls show the published values and write only
// on the user's own signals, so showing a value never stores or applies it again.
class GeneralSettingsPane : public SettingsForm {
public:
    explicit GeneralSettingsPane(AppSettings& settings, QWidget* parent = nullptr);

private:
    void build();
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
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
