#pragma once

#include <optional>
#include <string>

#include "Foundation/Size.h"

namespace tesselwick {

// The upright pixel size of an image, from its header alone: EXIF orientations
// 5 to 8 swap width and height. `name` is opened in the open directory
// `directoryFD` (AT_FDCWD for a path), never through a symbolic link, and only
// when it is a regular file. There is no metadata index here, so videos have
// no size (isImage false gives none).
std::optional<Size> mediaPixelSize(int directoryFD, const std::string& name, bool isImage);

}  // namespace tesselwick
