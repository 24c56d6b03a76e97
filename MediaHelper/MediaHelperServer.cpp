/*
 * Serves length-prefixed media requests one at a time: run() reads a body, decodes it, has
 * answer() do the work and writes the reply before reading on, so replies keep the order of the
 * requests and videos_ needs no lock. Work that yields nothing still sends the MediaAnswer::none
 * it began with, while closeVideo sends no reply. Decoders in videos_ outlive a request, so later
 * frames of the same path reuse them.
 */
#include "MediaHelperServer.h"

#include "Foundation/Numeric.h"
#include "Platform/Media/DescriptorIO.h"
#include "Platform/DocumentText.h"
#include "Platform/Media/ImageThumbnail.h"
#include "Platform/Media/MediaDecoders.h"
#include "Platform/Media/PDFThumbnail.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/Media/TextRecognizer.h"

namespace tesselwick {

std::optional<std::string> MediaHelperServer::readBody() {
    unsigned char prefix[4];
    if (!DescriptorIO::readFully(input_, reinterpret_cast<char*>(prefix), 4)) return std::nullopt;
    // Little-endian: 01 02 00 00 gives 513. The last byte is cast first because, as an int, 0x80
    // or more shifted by 24 would reach the sign bit.
    const std::uint32_t length = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | static_cast<std::uint32_t>(prefix[3]) << 24;
    // Checked before the allocation, so a corrupt prefix cannot ask for gigabytes. With the body
    // left unread the next request's start is lost, so serving has to end.
    if (length > MediaHelperProtocol::kMaxRequestBody) return std::nullopt;
    std::string body(length, '\0');
    if (!DescriptorIO::readFully(input_, body.data(), length)) return std::nullopt;
    return body;
}

bool MediaHelperServer::write(const std::string& bytes) { return DescriptorIO::writeFully(output_, bytes); }

void MediaHelperServer::run() {
    while (auto body = readBody()) {
        auto request = MediaHelperProtocol::decodeRequest(*body);
        if (!request) return;
        auto reply = answer(*request);
        if (reply && !write(MediaHelperProtocol::encode(*reply))) return;
    }
}

std::optional<MediaAnswer> MediaHelperServer::answer(const MediaRequest& request) {
    MediaAnswer reply = MediaAnswer::none(request.id);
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
        case MediaRequestKind::signalThumbnail:
            reply.image = imageThumbnail(request.path, request.box, ThumbnailAlpha::onWhite);
            break;
        case MediaRequestKind::pdfPage:
            // The file stays in scope while its descriptor is in use. The seconds field is reused
            // here: clamped to an int, it becomes pdfThumbnail's last argument.
            if (RegularFile file = RegularFile::open(request.path); file.isOpen())
                reply.image = pdfThumbnail(file.fd(), request.box, clampToInt(request.seconds));
            break;
        case MediaRequestKind::pdfText:
        case MediaRequestKind::documentText:
        case MediaRequestKind::recognizeLines:
            return textAnswer(request);
    }
    if (reply.image) reply.status = MediaAnswerStatus::image;
    return reply;
}

MediaAnswer MediaHelperServer::textAnswer(const MediaRequest& request) {
    MediaAnswer reply = MediaAnswer::none(request.id);
    if (request.kind == MediaRequestKind::recognizeLines) {
        if (!request.image) return reply;
        const auto lines = TextRecognizer::recognize(*request.image);
        // No result leaves the reply as none, but a result with zero lines still goes out as
        // texts.
        if (!lines) return reply;
        for (const TextRecognizer::Line& line : *lines) reply.texts.push_back({line.text, line.confidence});
        reply.status = MediaAnswerStatus::texts;
        return reply;
    }
    RegularFile file = RegularFile::open(request.path);
    if (!file.isOpen()) return file.wasRefused() ? MediaAnswer::couldNotOpen(request.id) : reply;
    if (request.kind == MediaRequestKind::pdfText) {
        // box 1 asks for every page (content search), else the first two.
        const auto text = request.box == 1 ? DocumentText::wholePDF(file.fd()) : DocumentText::pdf(file.fd(), 2);
        if (!text) return reply;
        for (const std::string& page : text->pages) reply.texts.push_back({page, 0});
        // For this kind seconds carries the page count, not a time.
        reply.seconds = text->pageCount;
    } else {
        const auto text =
            request.box == 1 ? DocumentText::wholeOfficeText(file.fd()) : DocumentText::officeText(file.fd());
        if (!text) return reply;
        reply.texts.push_back({*text, 0});
    }
    reply.status = MediaAnswerStatus::texts;
    return reply;
}

// The pointer is borrowed from videos_ and holds only until closeVideo() or a later opening drops
// its entry. A failed open is not remembered, so the next frame request tries again.
VideoDecoder* MediaHelperServer::video(const std::string& path) {
    for (auto& [openPath, decoder] : videos_) {
        if (openPath == path) return decoder.get();
    }
    if (MediaDecoders::generatorFor(path) != MediaDecoders::Generator::video) return nullptr;
    auto decoder = VideoDecoder::open(path);
    if (!decoder) return nullptr;
    videos_.emplace_back(path, std::move(decoder));
    // The new decoder is already at the back, so it is never the one dropped: a 17th pushes out
    // the first opened. Lookups move nothing, so age counts from opening, not from last use.
    if (videos_.size() > kMaxOpenVideos) videos_.pop_front();
    return videos_.back().second.get();
}

void MediaHelperServer::closeVideo(const std::string& path) {
    // Paths are compared as given; an unknown one removes nothing.
    videos_.remove_if([&](const auto& entry) { return entry.first == path; });
}

}  // namespace tesselwick
