/*
 * Turns a symbol name into a bitmap: a fixed table gives the icon theme's name for it, the theme
 * supplies the icon, and the icon is rendered as premultiplied ARGB. An unknown symbol, a size of
 * zero or less, or an icon the theme lacks gives a null image.
 */
#include "Canvas/Wheel/SymbolIcons.h"

#include <QIcon>
#include <array>
#include <utility>

#include "System/ThemeFileIcons.h"

namespace tesselwick::SymbolIcons {
namespace {

// The size must match the number of rows: one row too many fails to compile, and one too few
// leaves an empty pair at the end. Symbols on the left must be unique because the first match
// wins, while theme names may repeat, as for "camera" and "qrcode.viewfinder".
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kNames{{
    // Group wheel.
    {"eye", "view-reveal-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"paintpalette", "color-select-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"arrow.up.arrow.down", "view-sort-ascending-symbolic"},
    {"folder", "folder-symbolic"},
    {"pin", "view-pin-symbolic"},
    {"lock", "changes-prevent-symbolic"},
    {"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic"},
    {"circle.grid.cross", "view-restore-symbolic"},
    {"square.dashed", "edit-select-all-symbolic"},
    {"square.stack.3d.up", "view-paged-symbolic"},
    // File tools.
    {"arrow.triangle.2.circlepath", "view-refresh-symbolic"},
    {"arrow.down.right.and.arrow.up.left", "view-restore-symbolic"},
    {"crop", "zoom-fit-best-symbolic"},
    {"tag.slash", "edit-clear-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"square.grid.2x2", "view-grid-symbolic"},
    {"qrcode.viewfinder", "camera-photo-symbolic"},
    {"scissors", "edit-cut-symbolic"},
    {"speaker.slash", "audio-volume-muted-symbolic"},
    {"speedometer", "media-seek-forward-symbolic"},
    {"camera", "camera-photo-symbolic"},
    {"waveform", "audio-x-generic-symbolic"},
    {"speaker.wave.2", "audio-speakers-symbolic"},
    {"rectangle.split.2x1", "view-dual-symbolic"},
    {"text.alignleft", "format-justify-left-symbolic"},
    {"shippingbox", "package-x-generic-symbolic"},
    {"film.stack", "video-x-generic-symbolic"},
    {"music.note.tv", "video-display-symbolic"},
}};

QIcon themeIcon(const QString& name) {
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) {
        // Built only for what its constructor sets up, and only after a lookup failed. The second
        // lookup can still come back null, which the caller checks.
        ThemeFileIcons setsUpTheIconTheme;  // search paths and the Adwaita fallback
        icon = QIcon::fromTheme(name);
    }
    return icon;
}

}  // namespace

// Matches exactly, including case. The returned view refers to a string literal, so it stays valid
// for the whole run.
std::string_view themeName(std::string_view symbol) {
    for (const auto& [from, to] : kNames)
        if (from == symbol) return to;
    return {};
}

QImage image(std::string_view symbol, int pixels) {
    std::string_view name = themeName(symbol);
    if (name.empty() || pixels <= 0) return QImage();
    QIcon icon = themeIcon(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (icon.isNull()) return QImage();
    // The size is a request: an icon that exists only as a smaller bitmap can give a smaller
    // image, so use the image's own size. Pixmaps need a running GUI application.
    return icon.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace tesselwick::SymbolIcons
