#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Media/MediaHelperProtocol.h"
#include "Platform/Media/VideoDecoder.h"

namespace tesselwick {

// Answers the app's requests one after another until the input ends. Videos
// asked for frames stay open until the app closes them.
class MediaHelperServer {
public:
    MediaHelperServer(int input, int output) : input_(input), output_(output) {}

    // Returns when the input ends, a message is malformed or the output fails.
    void run();

    // The answer to one request; none for closeVideo.
    std::optional<MediaAnswer> answer(const MediaRequest& request);

    // More open videos than the app ever keeps means it lost count: the oldest go.
    static constexpr std::size_t kMaxOpenVideos = 16;

private:
    std::optional<std::string> readBody();
    bool write(const std::string& bytes);
    MediaAnswer textAnswer(const MediaRequest& request);
    VideoDecoder* video(const std::string& path);
    void closeVideo(const std::string& path);

    int input_;
    int output_;
    std::list<std::pair<std::string, std::unique_ptr<VideoDecoder>>> videos_;
};

}  // namespace tesselwick
