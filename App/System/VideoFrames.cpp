/*
 * Passes duration and frame requests to a VideoSource and filters what comes back. Callers waiting
 * for one file's duration share a single read, and usable results are kept by path. For frames,
 * generators_, generatorOrder_ and latest_ describe the same set of open files and must be changed
 * together; a token in latest_ decides which answer still counts.
 */
#include "System/VideoFrames.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Foundation/Numeric.h"

namespace tesselwick {

namespace {

std::shared_ptr<VideoFrames>& sharedSlot() {
    static std::shared_ptr<VideoFrames> frames;
    return frames;
}

}  // namespace

std::shared_ptr<VideoFrames> VideoFrames::make(std::shared_ptr<VideoSource> source) {
    return std::make_shared<VideoFrames>(std::move(source));
}

VideoFrames& VideoFrames::shared() {
    if (!sharedSlot()) throw std::logic_error("video frames are used before the app installed them");
    return *sharedSlot();
}

void VideoFrames::installShared(std::shared_ptr<VideoFrames> frames) { sharedSlot() = std::move(frames); }

std::optional<double> VideoFrames::cachedDuration(const std::string& path) const {
    auto found = durations_.find(path);
    if (found == durations_.end()) return std::nullopt;
    return found->second;
}

void VideoFrames::duration(const std::string& path, std::function<void(std::optional<double>)> completion) {
    if (auto known = cachedDuration(path)) {
        completion(known);
        return;
    }
    // No metadata index here: the file itself is read.
    if (auto found = pendingDurations_.find(path); found != pendingDurations_.end()) {
        found->second.push_back(std::move(completion));
        return;
    }
    pendingDurations_[path].push_back(std::move(completion));
    std::weak_ptr<VideoFrames> weak = weak_from_this();
    source_->duration(path, [weak, path](std::optional<double> seconds) {
        if (auto self = weak.lock()) self->finishDuration(path, seconds);
    });
}

void VideoFrames::finishDuration(const std::string& path, std::optional<double> seconds) {
    // The negated test also catches NaN, which fails every comparison. Zero, negative and infinite
    // durations are reported as none and not stored, so a later call asks the source again.
    if (seconds && !(*seconds > 0 && std::isfinite(*seconds))) seconds.reset();
    if (seconds) durations_[path] = *seconds;
    std::vector<std::function<void(std::optional<double>)>> completions;
    if (auto found = pendingDurations_.find(path); found != pendingDurations_.end()) {
        // The callbacks are detached before they run, so one of them may call duration for the
        // same path again.
        completions = std::move(found->second);
        pendingDurations_.erase(found);
    }
    for (auto& completion : completions) completion(seconds);
}

VideoFrames::Generator& VideoFrames::generator(const std::string& path, double pixelBound) {
    if (auto found = generators_.find(path); found != generators_.end()) {
        // The size grows only when the new bound is clearly larger. From 400, a bound of 480
        // changes nothing (400 < 384 is false), while 600 raises it to 600 (400 < 480). A smaller
        // bound never shrinks it.
        if (found->second.maximumSize < kGrowthThreshold * pixelBound) found->second.maximumSize = pixelBound;
        return found->second;
    }
    generators_[path] = Generator{pixelBound};
    generatorOrder_.push_back(path);
    if (generatorOrder_.size() > kMaxGenerators) {
        // This has to be a copy, since the erase below destroys the string in the list.
        const std::string oldest = generatorOrder_.front();
        generatorOrder_.erase(generatorOrder_.begin());
        source_->cancelFrames(oldest);
        source_->close(oldest);
        generators_.erase(oldest);
        // With its token gone, a late answer for the evicted path finds no match and is dropped.
        latest_.erase(oldest);
    }
    return generators_[path];
}

std::optional<double> VideoFrames::generatorMaximumSize(const std::string& path) const {
    auto found = generators_.find(path);
    if (found == generators_.end()) return std::nullopt;
    return found->second.maximumSize;
}

void VideoFrames::frame(const std::string& path, double seconds, double pixelBound,
                        std::function<void(PixelImagePointer)> completion) {
    // A bound that is no size at all would stop the generator from ever growing.
    if (!(pixelBound >= 0)) pixelBound = 0;
    const double maximumSize = generator(path, pixelBound).maximumSize;
    const std::uint64_t token = ++lastToken_;
    latest_[path] = token;
    // This asks the source to drop older requests; the token stored above handles answers that
    // arrive anyway.
    source_->cancelFrames(path);
    // NaN fails the comparison too and becomes 0. The time is then rounded to a 600th: 1.234 s
    // gives 740.4, so 740 / 600 = 1.2333 s is requested.
    if (!(seconds >= 0)) seconds = 0;
    // Times travel at the platform's timescale of 600 per second.
    const double time = static_cast<double>(clampToInt64(std::round(seconds * 600), 0, 1e15)) / 600;
    const int bound = clampToInt(std::ceil(maximumSize));
    std::weak_ptr<VideoFrames> weak = weak_from_this();
    source_->frame(path, time, bound, [weak, path, token, completion = std::move(completion)](PixelImagePointer image) {
        auto self = weak.lock();
        // A failed frame is dropped silently, as is an outdated one, so callers can't count on the
        // completion being called.
        if (!self || !image) return;
        auto found = self->latest_.find(path);
        if (found != self->latest_.end() && found->second == token) completion(std::move(image));
    });
}

std::string VideoFrames::timeText(double seconds) {
    // Fractions are cut, not rounded: 75.9 gives 75 and "1:15". From 3600 on the hours appear:
    // 3725 gives 1, 125 / 60 = 2 and 5, so "1:02:05".
    const std::int64_t whole = clampToInt64(std::floor(seconds), 0);
    char text[64];
    if (whole < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                      static_cast<long long>(whole % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                      static_cast<long long>(whole % 3600 / 60), static_cast<long long>(whole % 60));
    }
    return text;
}

}  // namespace tesselwick
