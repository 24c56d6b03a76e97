#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Media/PixelImage.h"
#include "Platform/Media/RegularFile.h"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace tesselwick {

// One open video file: its duration and frames at given times. The file is read
// through its own descriptor only: no protocol but "file", and only container
// formats of ordinary video files, so a playlist or concat list can reach
// neither the network nor other files.
class VideoDecoder {
public:
    // None when the file is no video of an accepted container.
    static std::unique_ptr<VideoDecoder> open(RegularFile file);
    static std::unique_ptr<VideoDecoder> open(const std::string& path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Seconds, when greater than 0 and finite.
    std::optional<double> duration() const;

    // The frame shown at `seconds` (a negative time or NaN reads as 0): decoding
    // starts at the key frame at or before it and takes the first frame that is
    // at most 0.08 s before it, or the last frame. Scaled down to fit a square
    // of `bound` pixels, never enlarged, and turned upright by the stream's
    // display matrix. None when no frame decodes.
    PixelImagePointer frame(double seconds, int bound);

    static constexpr double kTolerance = 0.08;

private:
    VideoDecoder() = default;
    bool openContainer();
    bool openCodec();
    AVFrame* decodeAt(double seconds);
    PixelImagePointer scaled(const AVFrame* frame, int bound);

    RegularFile file_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int stream_ = -1;
    int clockwiseQuarterTurns_ = 0;
    bool mirrored_ = false;
};

}  // namespace tesselwick
