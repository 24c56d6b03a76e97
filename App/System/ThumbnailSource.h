#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// Makes file thumbnails off the main thread: the stand-in for the platform's
// thumbnail generator.
class ThumbnailSource {
public:
    using Generation = std::uint64_t;
    // Called on the main loop with the image, or none when the file has no
    // thumbnail (only the full thumbnail counts: an icon answers none).
    using Completion = std::function<void(PixelImagePointer)>;

    virtual ~ThumbnailSource() = default;
    // Starts a thumbnail of the file that fits a square of `box` pixels. The
    // completion never runs within this call.
    virtual Generation start(const std::string& path, int box, Completion completion) = 0;
    // Asks to stop a generation. Its completion may still come.
    virtual void cancel(Generation generation) = 0;
};

}  // namespace tesselwick
