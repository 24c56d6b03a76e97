// Speaks the media helper's protocol with canned answers, for testing what the
// app does when a helper misbehaves. By the request's path: "crash" aborts,
// "last" answers but ends at the next request without answering it,
// "hang" never answers, "garbage" writes a malformed answer; any other path
// gets a 2 × 1 image (thumbnails and frames) or 5 seconds (durations).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/Media/DescriptorIO.h"
#include "Platform/Media/MediaHelperProtocol.h"

using namespace tesselwick;

int main() {
    bool ending = false;
    for (;;) {
        unsigned char prefix[4];
        if (!DescriptorIO::readFully(STDIN_FILENO, reinterpret_cast<char*>(prefix), 4)) return 0;
        std::string body(prefix[0] | prefix[1] << 8 | prefix[2] << 16 | prefix[3] << 24, '\0');
        if (!DescriptorIO::readFully(STDIN_FILENO, body.data(), body.size())) return 0;
        auto request = MediaHelperProtocol::decodeRequest(body);
        if (!request) return 2;
        if (ending) return 0;
        if (request->path == "crash") std::abort();
        if (request->path == "hang") pause();
        if (request->path == "garbage") {
            DescriptorIO::writeFully(STDOUT_FILENO, std::string("\x03\x00\x00\x00xyz", 7));
            continue;
        }
        if (request->kind == MediaRequestKind::closeVideo) continue;
        MediaAnswer answer{request->id, MediaAnswerStatus::duration, 5, nullptr};
        if (request->kind != MediaRequestKind::duration) {
            answer.status = MediaAnswerStatus::image;
            answer.image = PixelImage::make(2, 1, 8, std::vector<std::uint8_t>(8, 0xff));
        }
        DescriptorIO::writeFully(STDOUT_FILENO, MediaHelperProtocol::encode(answer));
        ending = request->path == "last";
    }
}
