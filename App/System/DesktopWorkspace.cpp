#include "System/DesktopWorkspace.h"

#include "System/LaunchPolicy.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "System/DesktopApplications.h"

namespace tesselwick {

namespace {

const QString kFileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString kFileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

}  // namespace

DesktopWorkspace::DesktopWorkspace(QDBusConnection bus, URLOpener openURL)
    : bus_(std::move(bus)), openURL_(std::move(openURL)), settings_(std::make_unique<PortalSettings>(bus_)) {
    if (!openURL_)
        openURL_ = [](const QUrl& url) {
            // Without xdg-open Qt finds no launcher, though GIO may know the file's application.
            if (QDesktopServices::openUrl(url)) return true;
            return url.isLocalFile() &&
                   DesktopApplications::openWithDefault(QFile::encodeName(url.toLocalFile()).toStdString());
        };
}

// File names are bytes in the locale's encoding; decodeName keeps them exact.
QUrl DesktopWorkspace::fileURL(const std::string& path) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

// A file that would run a program when opened is shown in its folder instead.
bool DesktopWorkspace::open(const std::string& path) {
    if (LaunchPolicy::mayOpen(path)) return openURL_(fileURL(path));
    reveal({path});
    return true;
}

void DesktopWorkspace::reveal(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(fileURL(paths.front()).toLocalFile()).absolutePath());
    if (!bus_.isConnected()) {
        openURL_(folder);
        return;
    }
    QStringList uris;
    for (const std::string& path : paths) uris << fileURL(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManagerService, kFileManagerPath, kFileManagerService,
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    // Answered later: a bus that never replies must not hold up the app.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
    URLOpener openURL = openURL_;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder, openURL] {
        if (watcher->isError()) openURL(folder);
        watcher->deleteLater();
    });
}

bool DesktopWorkspace::moveToTrash(const std::string& path) {
    // Qt puts the trash under the data folder; when that folder is missing it
    // builds "files" and "info" in the current directory and reports success.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) return false;
    return QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path)));
}

bool DesktopWorkspace::openLink(const std::string& url) { return DesktopApplications::openLink(url); }

std::optional<Workspace::Application> DesktopWorkspace::findApplication(const std::string& desktopID) const {
    return DesktopApplications::find(desktopID);
}

bool DesktopWorkspace::open(const std::string& path, const Application& application) {
    return DesktopApplications::open(path, application);
}

}  // namespace tesselwick
