#pragma once

#include <QImage>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// Shows the decoded rows themselves, without a copy: the QImage keeps them alive.
inline QImage qImage(const PixelImagePointer& image) {
    if (!image || image->width() <= 0 || image->height() <= 0) return {};
    auto* keep = new PixelImagePointer(image);
    return QImage(image->bytes(), image->width(), image->height(), image->bytesPerRow(),
                  QImage::Format_ARGB32_Premultiplied, [](void* held) { delete static_cast<PixelImagePointer*>(held); },
                  keep);
}

}  // namespace tesselwick
