/*
 * Renders an icon into a square bitmap and encodes it in memory, giving an empty string when a
 * step fails.
 */
#include "Views/IconPNG.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace tesselwick {

std::string pngData(const QIcon& icon, int side) {
    if (icon.isNull() || side <= 0) return {};
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return {};
    // A new QImage holds uninitialised pixels, which would show through the icon's transparent
    // parts.
    bitmap.fill(Qt::transparent);
    // The icon's best image, stretched over the whole bitmap even when it is smaller.
    QPixmap image = icon.pixmap(QSize(side, side));
    if (image.isNull()) return {};
    {
        // The painter's block ends before the bitmap is saved, so painting is finished by then.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(0, 0, side, side), image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, "PNG")) return {};
    return bytes.toStdString();
}

}  // namespace tesselwick
