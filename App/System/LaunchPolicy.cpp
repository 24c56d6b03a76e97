#include "System/LaunchPolicy.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace tesselwick::LaunchPolicy {

namespace {

// Types the desktop's handlers run rather than show.
const QStringList& runnableTypes() {
    static const QStringList types{
        "application/x-desktop",        "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-ms-ne-executable", "application/x-msi",             "application/x-ms-shortcut",
        "application/x-java-archive",   "application/x-iso9660-appimage",  "application/vnd.appimage",
        "application/x-appimage",       "application/x-bat",
    };
    return types;
}

// Programs a handler would start when the file may be executed.
const QStringList& programTypes() {
    static const QStringList types{"application/x-executable", "application/x-sharedlib",
                                   "application/x-pie-executable"};
    return types;
}

bool isAny(const QMimeType& type, const QStringList& names) {
    for (const QString& name : names)
        if (type.inherits(name)) return true;
    return false;
}

}  // namespace

bool mayOpen(const std::string& path) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    QFileInfo info(name);
    QMimeDatabase database;
    // By name and by contents: a renamed program is still a program.
    if (isAny(database.mimeTypeForFile(info, QMimeDatabase::MatchExtension), runnableTypes())) return false;
    const QMimeType sniffed = database.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    if (isAny(sniffed, runnableTypes())) return false;
    const bool executable = info.isFile() && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    return !(executable && isAny(sniffed, programTypes()));
}

}  // namespace tesselwick::LaunchPolicy
