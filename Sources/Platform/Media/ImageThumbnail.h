#pragma once

#include <string>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

enum class ThumbnailAlpha {
    premultiplied,  // transparency kept, as the canvas draws it
    onWhite,        // flattened on white, for readers that ignore alpha
};

// A thumbnail of the image in the open regular file `fd` that fits in a square
// of `maxPixelSize`, by libvips' shrink-on-load: never enlarged, EXIF
// orientation applied, 8-bit sRGB. None when the file is no image libvips can
// read, or declares too many pixels. `fd` stays open.
PixelImagePointer imageThumbnail(int fd, int maxPixelSize, ThumbnailAlpha alpha = ThumbnailAlpha::premultiplied);
PixelImagePointer imageThumbnail(const std::string& path, int maxPixelSize,
                                 ThumbnailAlpha alpha = ThumbnailAlpha::premultiplied);

}  // namespace tesselwick
