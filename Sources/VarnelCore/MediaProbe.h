#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace varnel {

// What the media engine needs to know of an audio or video file, read by
// libavformat from its headers (no frame is decoded).
struct MediaProbe {
    // The first video stream's picture as shown: turned a quarter, its sides swap.
    struct DisplaySize {
        std::int64_t width = 0;
        std::int64_t height = 0;
        friend bool operator==(const DisplaySize&, const DisplaySize&) = default;
    };

    double duration = 0;  // seconds; 0 when absent or unreadable
    bool hasAudio = false;
    bool hasVideo = false;
    std::optional<DisplaySize> videoSize;

    // An unreadable file gives the empty probe.
    static MediaProbe read(const std::filesystem::path& url);
};

}  // namespace varnel
