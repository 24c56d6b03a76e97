#pragma once

#include <map>
#include <memory>
#include <string>

#include "Runtime/MainLoop.h"
#include "System/MediaHelperPool.h"
#include "System/ThumbnailSource.h"
#include "System/VideoSource.h"

namespace tesselwick {

// Thumbnails, durations and frames made by tesselwick-media-helper processes,
// so that no decoder of a user's file ever runs in the app. Thumbnails and
// durations share a pool of min(4, cores) helpers; frames have one helper of
// their own, which keeps each video open until it is closed.
class HelperThumbnailSource : public ThumbnailSource, public VideoSource {
public:
    // The helper installed beside the running program.
    static std::string installedHelperPath();
    static std::size_t defaultPoolSize();

    HelperThumbnailSource(MainLoop& loop, const std::string& helperPath, std::size_t poolSize = defaultPoolSize(),
                          double timeout = MediaHelperPool::kTimeout);

    Generation start(const std::string& path, int box, Completion completion) override;
    void cancel(Generation generation) override;

    void duration(const std::string& path, DurationCompletion completion) override;
    void frame(const std::string& path, double seconds, int bound, FrameCompletion completion) override;
    void cancelFrames(const std::string& path) override;
    void close(const std::string& path) override;

private:
    std::shared_ptr<MediaHelperPool> pool_;
    std::shared_ptr<MediaHelperPool> frames_;
};

}  // namespace tesselwick
