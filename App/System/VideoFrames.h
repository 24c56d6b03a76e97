#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Media/PixelImage.h"
#include "Runtime/MainLoop.h"
#include "System/VideoSource.h"

namespace tesselwick {

// The app's source of video durations and of single frames for scrubbing.
// Durations are remembered per path; frames come from at most six open
// decoders, one per recently scrubbed file, and only the newest request of a
// file is answered. Main thread only; callbacks come on the main loop.
class VideoFrames : public std::enable_shared_from_this<VideoFrames> {
public:
    static constexpr std::size_t kMaxGenerators = 6;
    static constexpr double kGrowthThreshold = 0.8;

    static std::shared_ptr<VideoFrames> make(std::shared_ptr<VideoSource> source);
    static VideoFrames& shared();
    static void installShared(std::shared_ptr<VideoFrames> frames);

    std::optional<double> cachedDuration(const std::string& path) const;
    // At once when known, else after the file is read; none when it can't be timed.
    void duration(const std::string& path, std::function<void(std::optional<double>)> completion);
    // One frame at about `seconds` within `pixelBound`, delivered only if no
    // newer request for the path came meanwhile.
    void frame(const std::string& path, double seconds, double pixelBound,
               std::function<void(PixelImagePointer)> completion);

    // "m:ss" under an hour, else "h:mm:ss", of the whole seconds.
    static std::string timeText(double seconds);

    // Seen by tests.
    const std::vector<std::string>& generatorOrder() const { return generatorOrder_; }
    std::optional<double> generatorMaximumSize(const std::string& path) const;

    explicit VideoFrames(std::shared_ptr<VideoSource> source) : source_(std::move(source)) {}

private:
    // What stands for an open decoder here: its size only grows.
    struct Generator {
        double maximumSize = 0;
    };
    Generator& generator(const std::string& path, double pixelBound);
    void finishDuration(const std::string& path, std::optional<double> seconds);

    std::shared_ptr<VideoSource> source_;
    std::map<std::string, double> durations_;
    std::map<std::string, std::vector<std::function<void(std::optional<double>)>>> pendingDurations_;
    std::map<std::string, Generator> generators_;
    std::vector<std::string> generatorOrder_;
    std::map<std::string, std::uint64_t> latest_;
    // Tokens come from one counter that never restarts, so an answer from an
    // evicted decoder can never match a later request of the same path.
    std::uint64_t lastToken_ = 0;
};

}  // namespace tesselwick
