#pragma once

#include <optional>
#include <string>
#include <vector>

#include "System/FileIconSource.h"
#include "System/ThumbnailSource.h"
#include "System/VideoSource.h"

namespace tesselwick::testing {

// A one-pixel image whose colour tells images apart.
inline PixelImagePointer solidImage(std::uint32_t colour, int width = 1, int height = 1) {
    // The cast comes first so that the product is computed in size_t rather than int; four bytes
    // per pixel.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Lowest byte first: colour 0x01020304 is stored as 04 03 02 01 in each pixel.
        for (int b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(colour >> (8 * b));
    }
    return PixelImage::make(width, height, width * 4, std::move(bytes));
}

// Records generations; the test answers them as the main loop would.
class FakeThumbnailSource : public ThumbnailSource {
public:
    struct Started {
        std::string path;
        int box;
        Completion completion;
        Generation generation;
    };
    Generation start(const std::string& path, int box, Completion completion) override {
        // Counts before storing, so the first generation is 1 and 0 is never handed out.
        started.push_back({path, box, std::move(completion), ++last});
        return last;
    }
    void cancel(Generation generation) override { cancelled.push_back(generation); }

    // Answers the index-th generation ever started.
    void answer(std::size_t index, PixelImagePointer image) { started.at(index).completion(std::move(image)); }
    std::vector<std::string> startedPaths() const {
        std::vector<std::string> paths;
        for (const auto& s : started) paths.push_back(s.path);
        return paths;
    }

    std::vector<Started> started;
    std::vector<Generation> cancelled;
    Generation last = 0;
};

class FakeVideoSource : public VideoSource {
public:
    struct FrameRequest {
        std::string path;
        double seconds;
        int bound;
        FrameCompletion completion;
    };
    void duration(const std::string& path, DurationCompletion completion) override {
        durationPaths.push_back(path);
        durationCompletions.push_back(std::move(completion));
    }
    void frame(const std::string& path, double seconds, int bound, FrameCompletion completion) override {
        frames.push_back({path, seconds, bound, std::move(completion)});
    }
    void cancelFrames(const std::string& path) override { cancelledFrames.push_back(path); }
    void close(const std::string& path) override { closed.push_back(path); }

    std::vector<std::string> durationPaths;
    // Same index as durationPaths, since both grow together in duration().
    std::vector<DurationCompletion> durationCompletions;
    std::vector<FrameRequest> frames;
    std::vector<std::string> cancelledFrames;
    std::vector<std::string> closed;
};

class FakeIcons : public FileIconSource {
public:
    PixelImagePointer icon(const std::string& path) override {
        asked.push_back(path);
        // The size is taken after the push, so the first icon has colour 1. Each call builds a new
        // image, so equal pointers from two lookups mean the second did not come here.
        return solidImage(static_cast<std::uint32_t>(asked.size()));
    }
    std::vector<std::string> asked;
};

}  // namespace tesselwick::testing
