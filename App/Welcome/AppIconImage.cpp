/*
 * Looks the icon up in the desktop theme, then in the icon folder beside the program, and keeps
 * the result for later calls. The application object must exist before the first call.
 */
#include "Welcome/AppIconImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace tesselwick::AppIconImage {

namespace {
constexpr const char* kIconName = "org.tesselwick.Tesselwick";
}

QIcon current() {
    static const QIcon icon = [] {
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(kIconName));
        if (!themed.isNull()) return themed;
        // Installed beside the program: <prefix>/bin and <prefix>/share/icons.
        const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("../share/icons/hicolor/scalable/apps/%1.svg")
                                                    .arg(QString::fromLatin1(kIconName)));
        if (QFileInfo::exists(installed)) return QIcon(installed);
        return QIcon();
    }();
    // Only the lookup is remembered; the window icon is asked for on each call, so a later change
    // to it shows.
    return icon.isNull() ? QGuiApplication::windowIcon() : icon;
}

}  // namespace tesselwick::AppIconImage
