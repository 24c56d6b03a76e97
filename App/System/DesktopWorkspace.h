#pragma once

#include <functional>
#include <memory>

#include <QDBusConnection>
#include <QUrl>

#include "Model/Workspace.h"
#include "System/PortalSettings.h"

namespace tesselwick {

// The desktop's file operations on Linux: opening through the desktop's
// URL handlers, revealing through the file manager's D-Bus interface (or
// opening the folder when no file manager answers) and the freedesktop trash;
// links and applications through GIO's desktop entries.
// Main thread only; needs a Qt application object.
class DesktopWorkspace final : public Workspace {
public:
    // False when nothing took the URL.
    using URLOpener = std::function<bool(const QUrl&)>;

    // `openURL` defaults to QDesktopServices::openUrl, and for a file it finds
    // no launcher for, to the application GIO has set for the file's type.
    explicit DesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus(), URLOpener openURL = {});

    bool open(const std::string& path) override;
    // Asks org.freedesktop.FileManager1 to show the items without waiting
    // for its answer; on an error reply the first item's folder is opened.
    void reveal(const std::vector<std::string>& paths) override;
    bool moveToTrash(const std::string& path) override;
    // Links and applications through their desktop entries (GIO).
    bool openLink(const std::string& url) override;
    std::optional<Application> findApplication(const std::string& desktopID) const override;
    bool open(const std::string& path, const Application& application) override;
    // The desktop's "enable-animations" turned off, as the settings portal reports it.
    bool reduceMotion() const override { return settings_->reduceMotion(); }
    // The appearance portal's "contrast" set to higher.
    bool increaseContrast() const override { return settings_->increaseContrast(); }

    static QUrl fileURL(const std::string& path);

private:
    QDBusConnection bus_;
    URLOpener openURL_;
    std::unique_ptr<PortalSettings> settings_;
};

}  // namespace tesselwick
