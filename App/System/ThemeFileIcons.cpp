/*
 * Turns a path into a square image of its themed icon. The path gives a MIME type, the type gives
 * a short list of icon names, and the first name the theme knows is painted and copied into a
 * PixelImage. The constructor changes Qt's process-wide search paths and theme names, which the
 * later lookups depend on.
 */
#include "System/ThemeFileIcons.h"

#include <sys/stat.h>

#include <cstring>

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>

namespace tesselwick {

namespace {

constexpr const char* kFallbackTheme = "Adwaita";
constexpr const char* kLastResort = "text-x-generic";

QMimeType mimeTypeOf(const std::string& path) {
    static const QMimeDatabase database;
    struct stat status {};
    // lstat doesn't follow links, so a symlink to a folder is typed by its name, as is a path
    // whose lstat fails.
    if (lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return database.mimeTypeForName("inode/directory");
    return database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
}

PixelImagePointer pixelImage(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Whole rows are copied, so bytesPerLine is handed on as the stride.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(image.bytesPerLine()) * image.height());
    std::memcpy(bytes.data(), image.constBits(), bytes.size());
    return PixelImage::make(image.width(), image.height(), static_cast<int>(image.bytesPerLine()), std::move(bytes));
}

QImage render(const QIcon& icon) {
    QImage image(ThemeFileIcons::kPixels, ThemeFileIcons::kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

// Platform plugins without a desktop theme (offscreen, minimal) search no
// system folders; the freedesktop ones are added.
void addSystemIconFolders() {
    QStringList paths = QIcon::themeSearchPaths();
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                                    QStandardPaths::LocateDirectory);
    // The home folder goes ahead of the system ones, but paths Qt already had stay in front of
    // both.
    folders.prepend(QDir::homePath() + "/.icons");
    for (const QString& folder : folders) {
        if (!paths.contains(folder)) paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
}

}  // namespace

ThemeFileIcons::ThemeFileIcons() {
    addSystemIconFolders();
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(kFallbackTheme);
    QIcon::setFallbackThemeName(kFallbackTheme);
}

std::vector<std::string> ThemeFileIcons::iconNames(const std::string& path) {
    const QMimeType type = mimeTypeOf(path);
    std::vector<std::string> names;
    for (const QString& name : {type.iconName(), type.genericIconName(), QString(kLastResort)}) {
        // The names can coincide: the generic name of text/plain is already text-x-generic, so the
        // last resort adds nothing there.
        if (!name.isEmpty() && std::find(names.begin(), names.end(), name.toStdString()) == names.end()) {
            names.push_back(name.toStdString());
        }
    }
    return names;
}

PixelImagePointer ThemeFileIcons::icon(const std::string& path) {
    for (const auto& name : iconNames(path)) {
        QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
        if (!icon.isNull()) return pixelImage(render(icon));
    }
    // Without any theme installed: a blank square rather than nothing.
    QImage blank(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it has to be cleared.
    blank.fill(Qt::transparent);
    return pixelImage(blank);
}

}  // namespace tesselwick
