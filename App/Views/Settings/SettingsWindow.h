#pragma once

#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <memory>

#include "Views/Settings/AISettingsPane.h"

namespace tesselwick {

class AppSettings;
class MCPController;
class SystemLog;
class Updates;

// "Tesselwick Settings": a parentless, modeless window, one at a time. It is
// deleted when closed, so each opening starts its panes anew. Its width is
// fixed; its height follows the pane shown, and its sections as they
// show or hide.
class SettingsWindow : public QDialog {
public:
    static constexpr int kWidth = 540;

    struct Services {
        AISettingsPane::Services ai;
        std::shared_ptr<Updates> updates;      // none: no "Updates" section
        std::shared_ptr<MCPController> mcp;    // none: no "AI Apps" pane
        std::shared_ptr<SystemLog> log;
    };

    // Shows the open window, or makes one.
    static SettingsWindow* showShared(AppSettings& settings, Services services);
    static SettingsWindow* showShared(AppSettings& settings, AISettingsPane::Services ai = {},
                                      std::shared_ptr<Updates> updates = nullptr);
    static SettingsWindow* current() { return shared_; }

    QTabWidget* tabs() const { return tabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsWindow(AppSettings& settings, Services services);
    void fitToCurrentPane();

    QTabWidget* tabs_;
    static inline QPointer<SettingsWindow> shared_;
};

}  // namespace tesselwick
