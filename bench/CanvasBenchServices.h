#pragma once

// Stand-ins for the canvas's media services in the canvas benchmarks: every
// thumbnail answered at once with a small image, plain icons, no video.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "System/FileIconSource.h"
#include "System/ThumbnailSource.h"
#include "System/VideoSource.h"

namespace tesselwick::bench {

// Answers every thumbnail at once with a small image.
class InstantThumbnails final : public ThumbnailSource {
public:
    Generation start(const std::string&, int box, Completion completion) override {
        int side = std::min(box, 256);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(side) * side * 4, 0x80);
        completion(PixelImage::make(side, side, side * 4, std::move(bytes)));
        return ++last_;
    }
    void cancel(Generation) override {}

private:
    Generation last_ = 0;
};

class PlainIcons final : public FileIconSource {
public:
    PixelImagePointer icon(const std::string&) override {
        return PixelImage::make(4, 4, 16, std::vector<std::uint8_t>(64, 0xff));
    }
};

class NoVideo final : public VideoSource {
public:
    void duration(const std::string&, DurationCompletion completion) override { completion(std::nullopt); }
    void frame(const std::string&, double, int, FrameCompletion completion) override { completion(nullptr); }
    void cancelFrames(const std::string&) override {}
    void close(const std::string&) override {}
};

}  // namespace tesselwick::bench
