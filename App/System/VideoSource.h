#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Media/PixelImage.h"

namespace tesselwick {

// Video durations and frames off the main thread: the stand-in for the
// platform's media assets and image generators. Completions come on the main loop.
class VideoSource {
public:
    using DurationCompletion = std::function<void(std::optional<double>)>;
    using FrameCompletion = std::function<void(PixelImagePointer)>;

    virtual ~VideoSource() = default;
    // The video's duration as its container states it; none when unreadable.
    virtual void duration(const std::string& path, DurationCompletion completion) = 0;
    // One frame at about `seconds`, fitted to a square of `bound` pixels. A
    // failed or cancelled frame never calls back.
    virtual void frame(const std::string& path, double seconds, int bound, FrameCompletion completion) = 0;
    // Abandons the frames of the path not delivered yet.
    virtual void cancelFrames(const std::string& path) = 0;
    // The path's decoder is no longer needed.
    virtual void close(const std::string& path) = 0;
};

}  // namespace tesselwick
