#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/Size.h"

namespace tesselwick {

// How far into a file its header is looked for.
inline constexpr std::int64_t kMediaHeaderReadLimit = 8 << 20;

// The upright pixel size of an image, from its header alone: EXIF orientations
// 5 to 8 swap width and height. `name` is opened in the open directory
// `directoryFD` (AT_FDCWD for a path), never through a symbolic link, and only
// when it is a regular file. The loader is the one the name's type calls for
// (the file's first bytes decide only for types without one), and a header
// that doesn't fit in the first kMediaHeaderReadLimit bytes gives none. There is no
// metadata index here, so videos have no size (isImage false gives none).
std::optional<Size> mediaPixelSize(int directoryFD, const std::string& name, bool isImage);

}  // namespace tesselwick
