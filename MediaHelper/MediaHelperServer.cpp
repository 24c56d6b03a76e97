#include "MediaHelperServer.h"

#include <unistd.h>

#include <cerrno>

#include "Platform/Media/MediaDecoders.h"

namespace tesselwick {

namespace {

bool readExactly(int fd, char* buffer, std::size_t length) {
    while (length > 0) {
        ssize_t count = ::read(fd, buffer, length);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        buffer += count;
        length -= static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::optional<std::string> MediaHelperServer::readBody() {
    unsigned char prefix[4];
    if (!readExactly(input_, reinterpret_cast<char*>(prefix), 4)) return std::nullopt;
    const std::uint32_t length = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | static_cast<std::uint32_t>(prefix[3]) << 24;
    if (length > MediaHelperProtocol::kMaxRequestBody) return std::nullopt;
    std::string body(length, '\0');
    if (!readExactly(input_, body.data(), length)) return std::nullopt;
    return body;
}

bool MediaHelperServer::write(const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t count = ::write(output_, data, left);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    return true;
}

void MediaHelperServer::run() {
    while (auto body = readBody()) {
        auto request = MediaHelperProtocol::decodeRequest(*body);
        if (!request) return;
        auto reply = answer(*request);
        if (reply && !write(MediaHelperProtocol::encode(*reply))) return;
    }
}

std::optional<MediaAnswer> MediaHelperServer::answer(const MediaRequest& request) {
    MediaAnswer reply{request.id, MediaAnswerStatus::none, 0, nullptr};
    switch (request.kind) {
        case MediaRequestKind::thumbnail:
            reply.image = MediaDecoders::thumbnail(request.path, request.box);
            break;
        case MediaRequestKind::duration:
            if (auto seconds = MediaDecoders::duration(request.path)) {
                reply.status = MediaAnswerStatus::duration;
                reply.seconds = *seconds;
            }
            return reply;
        case MediaRequestKind::frame:
            if (VideoDecoder* decoder = video(request.path)) reply.image = decoder->frame(request.seconds, request.box);
            break;
        case MediaRequestKind::closeVideo:
            closeVideo(request.path);
            return std::nullopt;
    }
    if (reply.image) reply.status = MediaAnswerStatus::image;
    return reply;
}

VideoDecoder* MediaHelperServer::video(const std::string& path) {
    for (auto& [openPath, decoder] : videos_) {
        if (openPath == path) return decoder.get();
    }
    if (MediaDecoders::generatorFor(path) != MediaDecoders::Generator::video) return nullptr;
    auto decoder = VideoDecoder::open(path);
    if (!decoder) return nullptr;
    videos_.emplace_back(path, std::move(decoder));
    if (videos_.size() > kMaxOpenVideos) videos_.pop_front();
    return videos_.back().second.get();
}

void MediaHelperServer::closeVideo(const std::string& path) {
    videos_.remove_if([&](const auto& entry) { return entry.first == path; });
}

}  // namespace tesselwick
