/*
 * Turns requests for thumbnails, durations and video frames into messages for helper processes and
 * hands the answers to the callers' completions. Thumbnails and durations go to one pool, frames
 * and the closing of videos to a second with a single helper, so a queue of thumbnails does not
 * hold up frames. Each completion moves into the submitted callback, which lives on after the call
 * returns.
 */
#include "System/HelperThumbnailSource.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "Platform/Media/MediaLimits.h"

namespace tesselwick {

namespace {

// The helper refuses boxes it would not decode to, and ends on such a request.
int acceptedBox(int box) { return std::clamp(box, 1, MediaLimits::kMaxBox); }

}  // namespace

// Reads the link to the running program itself, so neither the working directory nor the search
// path matters: /opt/app/bin/x gives /opt/app/bin/tesselwick-media-helper.
std::string HelperThumbnailSource::installedHelperPath() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "tesselwick-media-helper").string();
}

// The core count may be reported as 0 when unknown, which becomes 1; 2 stays 2 and 16 becomes 4.
std::size_t HelperThumbnailSource::defaultPoolSize() {
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

HelperThumbnailSource::HelperThumbnailSource(MainLoop& loop, const std::string& helperPath, std::size_t poolSize,
                                             double timeout)
    : pool_(MediaHelperPool::make(loop, helperPath, poolSize, timeout)),
      frames_(MediaHelperPool::make(loop, helperPath, 1, timeout)) {}

// The returned generation belongs to this pool, and cancel looks there alone. A box of 0 is sent
// as 1. The image is passed on without a look at the answer's status.
ThumbnailSource::Generation HelperThumbnailSource::start(const std::string& path, int box, Completion completion) {
    return pool_->submit(MediaRequest{0, MediaRequestKind::thumbnail, path, acceptedBox(box), 0},
                         [completion = std::move(completion)](MediaAnswer answer) { completion(answer.image); });
}

void HelperThumbnailSource::cancel(Generation generation) { pool_->cancel(generation); }

void HelperThumbnailSource::duration(const std::string& path, DurationCompletion completion) {
    // No picture is made, so the box is 0 and skips the clamp. The pool's generation is dropped,
    // so a caller cannot cancel a duration.
    pool_->submit(MediaRequest{0, MediaRequestKind::duration, path, 0, 0},
                  [completion = std::move(completion)](MediaAnswer answer) {
                      if (answer.status == MediaAnswerStatus::duration) {
                          completion(answer.seconds);
                      } else {
                          // Any other status still completes, with no value, so the caller is not
                          // left waiting.
                          completion(std::nullopt);
                      }
                  });
}

void HelperThumbnailSource::frame(const std::string& path, double seconds, int bound, FrameCompletion completion) {
    frames_->submit(MediaRequest{0, MediaRequestKind::frame, path, acceptedBox(bound), seconds},
                    [completion = std::move(completion)](MediaAnswer answer) {
                        // An answer without an image ends silently: unlike a duration, a frame's
                        // completion may never run.
                        if (answer.image) completion(answer.image);
                    });
}

void HelperThumbnailSource::cancelFrames(const std::string& path) {
    // Matched by path because frame gives its caller no generation; this drops requests for every
    // time and size of that video.
    frames_->cancelWhere([&](const MediaRequest& request) { return request.path == path; });
}

void HelperThumbnailSource::close(const std::string& path) {
    // Sent to the frame pool only, since that is where videos are kept open; nothing reports back
    // when it is done.
    frames_->broadcast(MediaRequest{0, MediaRequestKind::closeVideo, path, 0, 0});
}

}  // namespace tesselwick
