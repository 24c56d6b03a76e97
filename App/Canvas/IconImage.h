#pragma once

#include <string>

#include "Platform/Media/PixelImage.h"
#include "System/ThumbnailProvider.h"

namespace tesselwick {

// The file's desktop icon drawn into 128 × 128 pixels, as cards and balls show
// it until a thumbnail comes. Icons the provider keeps are drawn once.
PixelImagePointer iconImage(ThumbnailProvider& thumbnails, const std::string& path);

}  // namespace tesselwick
