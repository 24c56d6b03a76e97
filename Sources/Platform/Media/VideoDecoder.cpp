/*
 * Feeds FFmpeg from an already open descriptor and turns a requested time into one scaled, upright
 * BGRA picture. Opening sets up the custom I/O, the demuxer, the video stream and its orientation;
 * the codec waits for the first frame request, so asking for the duration needs none. A frame
 * request then seeks, decodes forward and scales. Successive calls share the demuxer's position,
 * the codec and the cached scaler without a lock, so one decoder serves one thread at a time.
 */
#include "Platform/Media/VideoDecoder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "Foundation/Numeric.h"
#include "Platform/Media/MediaLimits.h"

namespace tesselwick {

namespace {

// Demuxers of ordinary video files. Playlists (hls), lists of other files
// (concat) and image sequences are left out on purpose.
constexpr const char* kContainers = "mov,matroska,avi,mpegts,mpeg,flv,asf,ogg,mxf,dv,m4v,h264,hevc,mpegvideo";
constexpr int kIOBufferSize = 64 * 1024;

int readPacket(void* opaque, std::uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    ssize_t count = ::read(fd, buffer, static_cast<std::size_t>(size));
    if (count < 0) return AVERROR(errno);
    // FFmpeg expects an explicit end code, so a count of 0 is translated rather than passed on.
    if (count == 0) return AVERROR_EOF;
    return static_cast<int>(count);
}

std::int64_t seekTo(void* opaque, std::int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    // AVSEEK_SIZE asks for the file's length and must leave the position alone.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return fstat(fd, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own hint bit, which lseek would reject as part of `whence`.
    off_t position = lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : position;
}

// Clockwise quarter turns and mirroring that stand the picture upright.
void readOrientation(const AVStream* stream, int& clockwiseQuarterTurns, bool& mirrored) {
    const auto* data = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!data) return;
    std::int32_t matrix[9];
    // Copied because the flip below edits the matrix in place, and the side data belongs to the
    // stream.
    std::copy(data, data + 9, matrix);
    // A negative determinant means mirroring: -65536 and 65536 on the diagonal with zeros beside
    // them give a negative product. Doubles hold products that would overflow 32 bits.
    mirrored = static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3] < 0;
    // Undoing the mirroring first leaves a pure rotation for the angle to be read from.
    if (mirrored) av_display_matrix_flip(matrix, 1, 0);
    const double counterclockwise = av_display_rotation_get(matrix);
    if (std::isnan(counterclockwise)) return;
    // FFmpeg's angle is counterclockwise, hence the sign change: -90 gives 1 turn, 90 gives -1.
    clockwiseQuarterTurns = static_cast<int>(clampToInt64(std::round(-counterclockwise / 90.0), -8, 8));
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::open(RegularFile file) {
    if (!file.isOpen()) return nullptr;
    std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
    // The file moves in before the container opens, because the I/O context keeps the address of
    // `file_`. On failure the destructor releases whatever was built so far.
    decoder->file_ = std::move(file);
    if (!decoder->openContainer()) return nullptr;
    return decoder;
}

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& path) {
    return open(RegularFile::open(path));
}

bool VideoDecoder::openContainer() {
    av_log_set_level(AV_LOG_QUIET);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIOBufferSize));
    if (!buffer) return false;
    io_ = avio_alloc_context(buffer, kIOBufferSize, 0, &file_, readPacket, nullptr, seekTo);
    if (!io_) {
        // The buffer passes to the I/O context only once that exists, so here it is still ours to
        // free.
        av_free(buffer);
        return false;
    }
    format_ = avformat_alloc_context();
    if (!format_) return false;
    format_->pb = io_;
    // With this flag FFmpeg leaves `pb` alone when closing, and the destructor frees it.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kContainers, 0);
    const int opened = avformat_open_input(&format_, "", nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;  // avformat_open_input freed the context
    // Reads some packets to fill in stream details the header may lack, so it comes before the
    // stream is chosen and its size checked.
    if (avformat_find_stream_info(format_, nullptr) < 0) return false;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) return false;
    const AVStream* stream = format_->streams[stream_];
    if (MediaLimits::declaresTooManyPixels(stream->codecpar->width, stream->codecpar->height)) return false;
    readOrientation(stream, clockwiseQuarterTurns_, mirrored_);
    return true;
}

// The demuxer closes while its I/O context still exists. The buffer is freed through
// `io_->buffer`, since FFmpeg may have replaced the one first allocated. Each step accepts null,
// so a partly opened decoder can be destroyed too.
VideoDecoder::~VideoDecoder() {
    sws_freeContext(scaler_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

std::optional<double> VideoDecoder::duration() const {
    double seconds = NAN;
    if (format_->duration != AV_NOPTS_VALUE) {
        // The container counts in microseconds: 2500000 reads as 2.5 s. The stream's fallback
        // counts in its own time base: 450000 ticks of 1/90000 s are 5 s.
        seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
    } else {
        const AVStream* stream = format_->streams[stream_];
        if (stream->duration != AV_NOPTS_VALUE) seconds = stream->duration * av_q2d(stream->time_base);
    }
    // Written as a negation so that NaN, left when neither duration is known, gives none as well.
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

bool VideoDecoder::openCodec() {
    if (codec_) return true;
    const AVStream* stream = format_->streams[stream_];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) return false;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) return false;
    // Slice threads add no frame delay, which matters when one frame is wanted.
    codec_->thread_type = FF_THREAD_SLICE;
    // 0 lets FFmpeg choose the number of threads.
    codec_->thread_count = 0;
    return avcodec_open2(codec_, decoder, nullptr) == 0;
}

// Returns a frame the caller must free, or nullptr when nothing decoded.
AVFrame* VideoDecoder::decodeAt(double seconds) {
    const AVStream* stream = format_->streams[stream_];
    const double timeBase = av_q2d(stream->time_base);
    const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Stamps count from the stream's start, which need not be 0. With a time base of 1/1000 and a
    // start of 500, 2 s seeks to about 2500 and accepts frames from about 2420 on.
    const std::int64_t target = start + clampToInt64(seconds / timeBase, 0, 1e15);
    const std::int64_t earliest = start + clampToInt64((seconds - kTolerance) / timeBase, -1e15, 1e15);
    if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(format_, stream_, start, AVSEEK_FLAG_BACKWARD);
    }
    // Drops frames buffered by an earlier request and ends its draining; otherwise they could be
    // taken for frames of this one.
    avcodec_flush_buffers(codec_);

    AVFrame* frame = av_frame_alloc();
    AVFrame* last = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool haveLast = false, found = false, draining = false;
    while (!found) {
        if (!draining) {
            const int read = av_read_frame(format_, packet);
            if (read < 0) {
                draining = true;
                // A null packet makes the decoder hand out the frames it still holds back; from
                // here on nothing more is read.
                avcodec_send_packet(codec_, nullptr);
            } else if (packet->stream_index == stream_) {
                avcodec_send_packet(codec_, packet);
            }
            av_packet_unref(packet);
        }
        int received = 0;
        // Taking frames until none is ready also makes room for the next packet.
        while ((received = avcodec_receive_frame(codec_, frame)) == 0) {
            av_frame_unref(last);
            av_frame_move_ref(last, frame);
            haveLast = true;
            const std::int64_t shown = last->best_effort_timestamp;
            // A frame without a timestamp can't be compared, so it is taken at once.
            if (shown == AV_NOPTS_VALUE || shown >= earliest) {
                found = true;
                break;
            }
        }
        // Before draining, a failed receive just means more packets are needed; while draining it
        // means no frame is left.
        if (draining && received != 0) break;
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    // Freeing also sets `last` to nullptr, which is what gets returned.
    if (!haveLast) av_frame_free(&last);
    return last;
}

PixelImagePointer VideoDecoder::scaled(const AVFrame* frame, int bound) {
    if (frame->width <= 0 || frame->height <= 0) return nullptr;
    double displayWidth = frame->width;
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0) {
        displayWidth *= av_q2d(frame->sample_aspect_ratio);
    }
    // Non-square pixels count at their shown width: 1440 by 1080 at 4:3 is 1920 wide, so a bound
    // of 960 gives 960 by 540. The bound is a square, so a later quarter turn still fits.
    const double scale = std::min(1.0, bound / std::max(displayWidth, static_cast<double>(frame->height)));
    // A very thin picture could round to 0 on one side; 1 pixel is the least.
    const int width = std::max(1, clampToInt(std::round(displayWidth * scale)));
    const int height = std::max(1, clampToInt(std::round(frame->height * scale)));
    // Reuses the scaler while sizes and format stay the same, else frees it and makes another, so
    // the result must replace `scaler_`.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                   width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return nullptr;
    // Rows 64-byte aligned for the scaler's vector code.
    const int bytesPerRow = (width * 4 + 63) / 64 * 64;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bytesPerRow) * height);
    std::uint8_t* planes[4] = {bytes.data(), nullptr, nullptr, nullptr};
    int strides[4] = {bytesPerRow, 0, 0, 0};
    if (sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) != height) return nullptr;
    auto image = PixelImage::make(width, height, bytesPerRow, std::move(bytes));
    if (clockwiseQuarterTurns_ % 4 == 0 && !mirrored_) return image;
    return image->upright(clockwiseQuarterTurns_, mirrored_);
}

PixelImagePointer VideoDecoder::frame(double seconds, int bound) {
    if (bound < 1 || bound > MediaLimits::kMaxBox || !openCodec()) return nullptr;
    if (!(seconds >= 0)) seconds = 0;
    AVFrame* decoded = decodeAt(seconds);
    if (!decoded) return nullptr;
    PixelImagePointer image = scaled(decoded, bound);
    // The picture has its own pixels by now, so the decoded frame can go.
    av_frame_free(&decoded);
    return image;
}

}  // namespace tesselwick
