/*
 * Turns symbol names into icons, either by painting one of a few built-in shapes or by finding a
 * theme icon through kThemeNames and recolouring it. The icon overload that takes a colour does
 * this work; the one that takes an Ink wraps it in a PaletteIconEngine, and the one that takes
 * only a name supplies the window text colour as ink. image goes its own way: it uses the theme
 * alone, leaves the colours as they are, and installs the fallback theme when its first lookup
 * fails. Unknown names and missing theme icons end as null results that callers can test for.
 */
#include "System/SymbolIcons.h"

#include "System/PaletteIconEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <cmath>
#include <string>
#include <utility>

namespace tesselwick::SymbolIcons {

namespace {

// Searched from the top, so the first matching symbol wins; several symbols may share one theme
// icon. "lasso" and "cursorarrow" are absent because icon paints them itself, which also means
// image returns null for them.
constexpr std::pair<std::string_view, const char*> kThemeNames[] = {
    {"square.dashed", "edit-select-all-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"arrow.triangle.2.circlepath", "view-refresh-symbolic"},
    {"hand.raised", "input-touchpad-symbolic"},
    {"rectangle.dashed", "selection-mode-symbolic"},
    {"note.text", "document-edit-symbolic"},
    {"textformat", "insert-text-symbolic"},
    {"arrow.up.right", "go-jump-symbolic"},
    {"folder.badge.plus", "folder-new-symbolic"},
    {"square.grid.3x3", "view-app-grid-symbolic"},
    {"clock.arrow.circlepath", "document-open-recent-symbolic"},
    {"line.3.horizontal.decrease", "view-sort-descending-symbolic"},
    {"minus", "zoom-out-symbolic"},
    {"plus", "list-add-symbolic"},
    {"zoom.plus", "zoom-in-symbolic"},
    {"arrow.up.left.and.arrow.down.right", "zoom-fit-best-symbolic"},
    {"tray.and.arrow.down.fill", "folder-download-symbolic"},
    {"checkmark.circle", "emblem-ok-symbolic"},
    {"square.grid.2x2", "view-grid-symbolic"},
    {"person", "avatar-default-symbolic"},
    {"tray.and.arrow.down", "folder-download-symbolic"},
    {"arrow.up", "go-up-symbolic"},
    {"arrow.down", "go-down-symbolic"},
    {"command", "preferences-desktop-keyboard-shortcuts-symbolic"},
    {"chevron.down", "pan-down-symbolic"},
    {"folder", "folder-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"doc", "text-x-generic-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"tag", "bookmark-new-symbolic"},
    {"clock", "document-open-recent-symbolic"},
    {"pin", "view-pin-symbolic"},
    {"tray", "mail-send-receive-symbolic"},
    {"tray.full", "focus-legacy-systray-symbolic"},
    {"trash", "user-trash-symbolic"},
    // The action wheel's group entries and file tools.
    {"eye", "view-reveal-symbolic"},
    {"paintpalette", "color-select-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"arrow.up.arrow.down", "view-sort-ascending-symbolic"},
    {"lock", "changes-prevent-symbolic"},
    {"circle.grid.cross", "view-restore-symbolic"},
    {"square.stack.3d.up", "view-paged-symbolic"},
    {"arrow.down.right.and.arrow.up.left", "view-restore-symbolic"},
    {"crop", "zoom-fit-best-symbolic"},
    {"tag.slash", "edit-clear-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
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
    {"rectangle.on.rectangle", "window-restore-symbolic"},
    {"sidebar.right", "sidebar-show-right-symbolic"},
    {"play.rectangle", "video-x-generic-symbolic"},
    {"doc.richtext", "emblem-documents-symbolic"},
    {"doc.text", "x-office-document-symbolic"},
    {"tablecells", "x-office-spreadsheet-symbolic"},
    {"rectangle.on.rectangle.angled", "x-office-presentation-symbolic"},
    {"chevron.left.forwardslash.chevron.right", "utilities-terminal-symbolic"},
    {"archivebox", "package-x-generic-symbolic"},
    {"app", "application-x-executable-symbolic"},
    {"scope", "find-location-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
    // The welcome guide's symbols.
    {"checkmark", "object-select-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"film", "video-x-generic-symbolic"},
    {"gearshape", "emblem-system-symbolic"},
    {"point.3.connected.trianglepath.dotted", "network-workgroup-symbolic"},
    // The Shelf's symbols.
    {"pin.fill", "view-pin-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"xmark", "window-close-symbolic"},
};

// A four-pointed star centred at `centre`.
QPainterPath star(QPointF centre, double radius) {
    QPainterPath path;
    // Sets how far the control points sit from the centre on each axis. At 0.28 each side passes
    // about 0.39 of the radius from the centre on both axes, where a straight side would pass at
    // 0.5; a smaller factor makes the points thinner.
    const double waist = radius * 0.28;
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + radius, centre.y());
    path.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + radius);
    path.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - radius, centre.y());
    path.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - radius);
    return path;
}

// Coordinates are in the 32 by 32 space that drawn sets up. The largest star covers x 2 to 24 and
// y 7 to 29, and the other two also stay inside the edges.
void drawStars(QPainter& painter, const QColor& ink) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(star({13, 18}, 11));
    painter.drawPath(star({25, 7}, 6));
    painter.drawPath(star({26, 25}, 4.5));
}

void drawLasso(QPainter& painter, const QColor& ink) {
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    // With no brush the loop stays hollow and the open tail is stroked rather than filled. The
    // tail ends at y 30, and its round cap adds half the pen width, reaching 31.25 of the 32
    // units.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(4, 4, 24, 15));
    QPainterPath tail;
    tail.moveTo(9, 17);
    tail.cubicTo(6, 23, 12, 25, 10, 30);
    painter.drawPath(tail);
}

void drawCursor(QPainter& painter, const QColor& ink) {
    QPainterPath arrow;
    arrow.moveTo(8, 3);
    arrow.lineTo(8, 26);
    arrow.lineTo(13.5, 20.5);
    arrow.lineTo(17.5, 29);
    arrow.lineTo(21, 27.5);
    arrow.lineTo(17, 19.5);
    arrow.lineTo(24.5, 19.5);
    // Draws the last side, from (24.5, 19.5) back to the tip at (8, 3).
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(arrow);
}

// Paints the shape at 32 and 64 pixels so that it stays sharp on double-density screens. The
// painter is scaled to match, so the draw functions work in 32 units at both sizes.
QIcon drawn(void (*draw)(QPainter&, const QColor&), const QColor& ink) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(32 * scale, 32 * scale);
        // A new pixmap's contents are undefined, so it must be cleared before a shape is painted
        // on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter, ink);
        // Painting has to finish before the pixmap is handed to the icon, which shares its data.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QString themeIconName(std::string_view symbol) {
    for (const auto& [name, theme] : kThemeNames)
        if (name == symbol) return theme;
    return {};
}

// The painted shapes are tried first and need no icon theme; everything else depends on the table
// and the current theme. The ink is baked into the pixmaps, so this icon does not follow a later
// palette change.
QIcon icon(std::string_view symbol, const QColor& ink) {
    if (symbol == kAIStars) return drawn(drawStars, ink);
    if (symbol == "lasso") return drawn(drawLasso, ink);
    if (symbol == "cursorarrow") return drawn(drawCursor, ink);
    const QString name = themeIconName(symbol);
    QIcon themed = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    if (themed.isNull()) return {};
    // Symbolic theme icons are drawn in one grey; they take the ink of the text beside them.
    QIcon tinted;
    for (int side : {16, 24, 32, 48}) {
        QPixmap pixmap = themed.pixmap(QSize(side, side));
        if (pixmap.isNull()) continue;
        QPainter painter(&pixmap);
        // SourceIn keeps the alpha already in the pixmap and takes the colour from the fill, so a
        // half-transparent grey edge pixel becomes half-transparent ink and the outline stays
        // smooth.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), ink);
        painter.end();
        tinted.addPixmap(pixmap);
    }
    return tinted;
}

QIcon icon(std::string_view symbol, Ink ink) {
    // The name is copied into the closure because the engine outlives this call, while the view's
    // characters may not.
    auto tint = [name = std::string(symbol)](const QColor& colour) { return icon(name, colour); };
    // A trial run with the current palette, so that an unknown symbol gives a null icon instead of
    // an engine with nothing to paint.
    if (tint(ink(QGuiApplication::palette())).isNull()) return {};
    return QIcon(new PaletteIconEngine(ink, std::move(tint)));
}

QIcon icon(std::string_view symbol) {
    return icon(symbol, [](const QPalette& palette) { return palette.color(QPalette::WindowText); });
}

QImage image(std::string_view symbol, int pixels) {
    const QString name = themeIconName(symbol);
    if (name.isEmpty() || pixels <= 0) return QImage();
    QIcon themed = QIcon::fromTheme(name);
    // The theme set-up is changed only after a failed lookup, and the lookup is then repeated
    // once. The pixmap may come out smaller than asked for when the theme has no larger size.
    if (themed.isNull()) {
        installFallbackTheme();
        themed = QIcon::fromTheme(name);
    }
    if (themed.isNull()) return QImage();
    return themed.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void installFallbackTheme() {
    // Without a desktop platform theme Qt may search only its resources; the
    // system's icon folders hold Adwaita.
    QStringList paths = QIcon::themeSearchPaths();
    // Folders are appended, so the paths already set keep their precedence. Missing folders and
    // ones already listed are skipped, which lets this run repeatedly without the list growing.
    QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                                    QStandardPaths::LocateDirectory);
    folders << "/usr/local/share/icons" << "/usr/share/icons";
    for (const QString& folder : folders)
        if (!paths.contains(folder) && QDir(folder).exists()) paths << folder;
    QIcon::setThemeSearchPaths(paths);
    // A theme that is already chosen stays in place; only an empty name or the bare "hicolor" is
    // replaced. The fallback theme is set either way, to cover icons the current theme lacks.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("Adwaita");
    QIcon::setFallbackThemeName("Adwaita");
}

}  // namespace tesselwick::SymbolIcons
