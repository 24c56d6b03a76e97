#pragma once

#include <string>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// The desktop's icon of a file, from its name alone: never opens, runs or
// follows the file.
class FileIconSource {
public:
    virtual ~FileIconSource() = default;
    // A 256-pixel square image; never fails.
    virtual PixelImagePointer icon(const std::string& path) = 0;
};

}  // namespace tesselwick
