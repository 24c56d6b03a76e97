/*
 * Opens a media file with libavformat and condenses what its container says into duration, track
 * presence and displayed picture size. Each early return comes before any field is set, so a
 * failure yields the default values. Once the file is open, the streams are walked in order, and a
 * video stream's display matrix decides whether its sides swap.
 */
#include "VarnelCore/MediaProbe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace varnel {
namespace {

// The library would otherwise print its complaints about the user's files.
void silenceLibraryLogging() {
    // The log level is global to the process, and jobs may probe on different threads, so it is
    // set exactly once.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// avformat_close_input nulls the pointer it is handed; here that is this parameter's own copy.
struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

bool isQuarterTurn(const AVStream* stream) {
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The matrix is nine 32-bit integers; a shorter block would be read past its end.
    if (!matrix || size < 9 * sizeof(std::int32_t)) return false;
    double rotation = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    // A matrix that can't be inverted gives NaN as its angle.
    if (!std::isfinite(rotation)) return false;
    // Rounding absorbs fixed-point error, and fmod keeps the sign: -90 stays -90 and 270 becomes
    // 90, both quarter turns, while 180 becomes 0.
    return std::abs(std::fmod(std::round(rotation), 180.0)) == 90.0;
}

MediaProbe::DisplaySize displaySize(const AVStream* stream) {
    MediaProbe::DisplaySize size{std::abs(stream->codecpar->width), std::abs(stream->codecpar->height)};
    if (isQuarterTurn(stream)) std::swap(size.width, size.height);
    return size;
}

}  // namespace

MediaProbe MediaProbe::read(const std::filesystem::path& url) {
    silenceLibraryLogging();
    MediaProbe probe;
    // Opening a pipe would block the job where Stop cannot reach it.
    struct stat info {};
    if (::stat(url.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return probe;
    AVDictionary* options = nullptr;
    // Only the file itself: a playlist inside it may not reach other files or the network.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    // Opening leaves the unused entries in the dictionary, so it is freed on success and failure
    // alike.
    av_dict_free(&options);
    if (status < 0) return probe;
    // A failed open frees its own context, so ownership starts only here.
    std::unique_ptr<AVFormatContext, InputCloser> context(opened);
    if (avformat_find_stream_info(context.get(), nullptr) < 0) return probe;

    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        probe.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // Cover art appears as a video stream; counting it would make a song look like a video.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_AUDIO: probe.hasAudio = true; break;
        case AVMEDIA_TYPE_VIDEO:
            if (!probe.hasVideo) probe.videoSize = displaySize(stream);
            probe.hasVideo = true;
            break;
        default: break;
        }
    }
    return probe;
}

}  // namespace varnel
