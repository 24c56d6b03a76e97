/*
 * Turns a file's icon into a fixed 128-pixel square and keeps the drawing while the source icon
 * lives. Each request asks the provider first, then looks the icon up by its address, and draws
 * and stores a square only on a miss.
 */
#include "Canvas/IconImage.h"

#include <QPainter>
#include <map>
#include <utility>

#include "System/PixelImageQt.h"

namespace tesselwick {

namespace {

PixelImagePointer drawn128(const PixelImagePointer& icon) {
    QImage drawn(128, 128, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // A null source leaves the square fully transparent instead of failing.
    if (QImage source = qImage(icon); !source.isNull()) {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 128, 128), source);
    }
    std::vector<std::uint8_t> bytes(drawn.constBits(), drawn.constBits() + drawn.sizeInBytes());
    return PixelImage::make(128, 128, static_cast<int>(drawn.bytesPerLine()), std::move(bytes));
}

}  // namespace

PixelImagePointer iconImage(ThumbnailProvider& thumbnails, const std::string& path) {
    PixelImagePointer icon = thumbnails.icon(path);
    if (!icon) return drawn128(nullptr);
    // Main thread only, like the provider. Entries of icons nobody holds any more are dropped.
    static std::map<const PixelImage*, std::pair<std::weak_ptr<const PixelImage>, PixelImagePointer>> drawnIcons;
    auto found = drawnIcons.find(icon.get());
    // An address can be reused once its icon is freed, so a hit counts only if the stored weak
    // pointer still locks to this same icon.
    if (found != drawnIcons.end() && found->second.first.lock() == icon) return found->second.second;
    std::erase_if(drawnIcons, [](const auto& entry) { return entry.second.first.expired(); });
    PixelImagePointer result = drawn128(icon);
    drawnIcons[icon.get()] = {icon, result};
    return result;
}

}  // namespace tesselwick
