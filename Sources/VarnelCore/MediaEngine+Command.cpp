/*
 * Turns a tool and its options into an ffmpeg argument list, together with the duration that
 * progress is measured against; no process is started here. The list is built in a fixed order:
 * progress header, input, time range, tool arguments, filters, codecs, output path. Tool filters
 * are gathered before scaling so that both end up in one filter chain. Times, speeds and crop
 * ratios are checked on the way, and bad ones throw. The encoder set comes from the caller, who
 * first asks needsEncoders whether it has to be looked up.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "VarnelCore/Model/FileKind.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/MediaArguments.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::MediaEngine {
namespace {

using MediaArguments::decimal;
using MediaArguments::integer;

constexpr std::array<std::string_view, 6> kAudioOnlyExtensions{"mp3", "m4a", "wav", "flac", "ogg", "aiff"};
// H.264 in yuv420p needs even sides, because colour is stored at half size both ways; 1281x721
// becomes 1280x720.
constexpr const char* kEvenSizes = "scale=trunc(iw/2)*2:trunc(ih/2)*2";
// Trims only the beginning of the sound, which is why the silence tool applies it twice, once on
// reversed audio.
constexpr const char* kEdgeSilence = "silenceremove=start_periods=1:start_duration=0.05:start_threshold=-45dB";
// Audio compression keeps the smaller rate at the quality the Compress tool
// runs at, so compressing never enlarges a file.
constexpr double kSmallBitRateQuality = 0.7;

struct Shape {
    bool videoInput = false;
    bool audioOnly = false;
    std::string extension;
};

// The kind of input comes from the input file, everything else from the output's extension. The
// comparisons are exact, so they rely on the extension arriving without a dot and in lower case.
Shape shapeOf(const std::filesystem::path& input, const std::filesystem::path& output) {
    Shape shape;
    shape.videoInput = identifyFileKind(input) == FileKind::video;
    shape.extension = paths::extension(output);
    shape.audioOnly = std::find(kAudioOnlyExtensions.begin(), kAudioOnlyExtensions.end(), shape.extension) !=
                      kAudioOnlyExtensions.end();
    return shape;
}

// Must agree with the branch of appendCodecs that reaches h264Arguments. If this said false there,
// the encoder set would stay empty and VideoToolbox would be chosen even with libx264 present.
bool encodesH264(const Shape& shape) {
    return !shape.audioOnly && shape.videoInput && shape.extension != "gif" && shape.extension != "webm";
}

void append(std::vector<std::string>& arguments, std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
}

std::string joined(const std::vector<std::string>& pieces, char separator) {
    std::string text;
    for (const auto& piece : pieces) {
        if (!text.empty()) text += separator;
        text += piece;
    }
    return text;
}

std::vector<std::string> progressHeader() { return {"-nostdin", "-v", "error", "-progress", "pipe:1"}; }

// NaN is caught first because std::clamp would pass it on and "nan" would land in the crop
// expression.
double clampedFraction(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

// The largest window of the ratio that fits the frame, with even sides.
std::string ratioCrop(const ConversionOptions& options) {
    std::vector<double> numbers;
    for (std::string_view piece : strings::nonEmptyPieces(options.aspect, ':')) {
        if (auto number = MediaArguments::parseDecimal(piece)) numbers.push_back(*number);
    }
    // Written as !(x > 0) so that NaN is refused too, since parseDecimal can return it.
    if (numbers.size() != 2 || !(numbers[0] > 0) || !(numbers[1] > 0)) throw VarnelError(texts::kInvalidCropRatio);
    double ratio = numbers[0] / numbers[1];
    // An infinite or vanishing ratio would make ffmpeg's expressions fail.
    if (!std::isfinite(ratio) || ratio <= 0) throw VarnelError(texts::kInvalidCropRatio);
    std::string r = decimal(ratio);
    // The quotes keep the commas inside min() from ending the filter. For 1:1 on 1920x1080, both
    // sides come to 1080, and cropX 0.5 puts the left edge at (1920-1080)*0.5 = 420.
    return "crop='trunc(min(iw,ih*" + r + ")/2)*2':'trunc(min(ih,iw/" + r + ")/2)*2':'(iw-ow)*" +
           decimal(clampedFraction(options.cropX)) + "':'(ih-oh)*" + decimal(clampedFraction(options.cropY)) + "'";
}

std::string rectangleCrop(const NormalizedCrop& crop, const MediaProbe& probe) {
    if (!probe.videoSize) throw VarnelError(texts::kVideoNotReadableForCrop);
    PixelRect rect = crop.pixels(probe.videoSize->width, probe.videoSize->height, true);
    return "crop=" + std::to_string(rect.width) + ":" + std::to_string(rect.height) + ":" + std::to_string(rect.x) +
           ":" + std::to_string(rect.y);
}

// A duration of 0 switches off the upper bound. Otherwise a start equal to the duration is
// refused, as nothing would be left to read.
void checkStart(const ConversionOptions& options, double duration) {
    bool valid = std::isfinite(options.start) && options.start >= 0 && (duration == 0 || options.start < duration);
    if (!valid) throw VarnelError(texts::kStartOutsideFile);
}

// The end may pass the duration by 0.1 s, so 10.05 is accepted for a 10 s file and 10.2 is not. An
// end equal to the start is refused.
void checkEnd(const ConversionOptions& options, double duration) {
    bool valid = std::isfinite(options.end) && options.end > options.start &&
                 (duration == 0 || options.end <= duration + 0.1);
    if (!valid) throw VarnelError(texts::kEndOutsideFile);
}

// Collected instead of written at once, because ffmpeg applies only one -vf and one -af per
// stream; a second would replace the first.
struct Filters {
    std::vector<std::string> video;
    std::vector<std::string> audio;
};

void appendToolArguments(const ConversionOptions& options, const MediaProbe& probe, std::vector<std::string>& arguments,
                         Filters& filters) {
    switch (options.tool) {
    case FileTool::metadata: append(arguments, {"-map_metadata", "-1", "-map_chapters", "-1"}); break;
    case FileTool::mute: arguments.push_back("-an"); break;
    case FileTool::channels: append(arguments, {"-ac", options.channels == 2 ? "2" : "1"}); break;
    case FileTool::speed:
        // These three values are exact in binary, so plain comparison works. The check also keeps
        // zero out of the divisions here and in progressDuration.
        if (options.speed != 0.5 && options.speed != 1.5 && options.speed != 2) throw VarnelError(texts::kSpeedChoice);
        // The limit is in output time: 60 s at speed 1.5 gives 40 s.
        if (probe.duration > 0) append(arguments, {"-t", decimal(probe.duration / options.speed)});
        // Dividing timestamps moves a frame at 10 s to 5 s at speed 2; subtracting STARTPTS first
        // makes the result begin at 0. The audio gets the same factor through atempo.
        filters.video.push_back("setpts=(PTS-STARTPTS)/" + decimal(options.speed));
        filters.audio.push_back("atempo=" + decimal(options.speed));
        break;
    case FileTool::normalize: filters.audio.push_back("loudnorm=I=-16:TP=-1.5:LRA=11"); break;
    // Trim the start, reverse, trim what was the end, reverse back. Leaving out the last step
    // would give backward sound.
    case FileTool::silence: filters.audio.insert(filters.audio.end(), {kEdgeSilence, "areverse", kEdgeSilence, "areverse"}); break;
    case FileTool::crop:
        filters.video.push_back(options.cropRect ? rectangleCrop(*options.cropRect, probe) : ratioCrop(options));
        break;
    default: break;
    }
}

// Runs after the tool's filters, so the even sides hold for the frame that reaches the encoder.
// GIFs are capped at 800 pixels wide and never enlarged; -1 derives the height from the aspect
// ratio.
void appendScaling(const Shape& shape, Filters& filters) {
    if (shape.extension == "gif") {
        filters.video.insert(filters.video.end(), {"fps=12", "scale='min(800,iw)':-1:flags=lanczos"});
    } else if (shape.videoInput && !shape.audioOnly) {
        filters.video.push_back(kEvenSizes);
    }
}

// The limit is inclusive: 0.7 itself gives 96k.
std::string audioBitRate(double quality) { return quality <= kSmallBitRateQuality ? "96k" : "192k"; }

void appendCodecs(const Shape& shape, double quality, const std::set<std::string>& encoders,
                  std::vector<std::string>& arguments) {
    const std::string& extension = shape.extension;
    if (shape.audioOnly) {
        if (extension == "mp3") append(arguments, {"-c:a", "libmp3lame", "-b:a", audioBitRate(quality)});
        if (extension == "m4a") append(arguments, {"-c:a", "aac", "-b:a", audioBitRate(quality)});
        if (extension == "wav") append(arguments, {"-c:a", "pcm_s16le"});
        if (extension == "flac") append(arguments, {"-c:a", "flac"});
        if (extension == "ogg") append(arguments, {"-c:a", "libvorbis"});
        if (extension == "aiff") append(arguments, {"-c:a", "pcm_s16be"});
        return;
    }
    // No codec is named here, so ffmpeg picks its default for the output format.
    if (!shape.videoInput || extension == "gif") return;
    if (extension == "webm") {
        // With libvpx-vp9 the zero bit rate is what makes -crf a pure quality target. The quality
        // option has no effect on this branch.
        append(arguments, {"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-c:a", "libopus"});
        return;
    }
    auto h264 = h264Arguments(encoders, quality, false);
    arguments.insert(arguments.end(), h264.begin(), h264.end());
    append(arguments, {"-pix_fmt", "yuv420p", "-c:a", "aac"});
    // Moves the index to the front of the file, so playback can start before all of it has been
    // read.
    if (extension == "mp4" || extension == "mov") append(arguments, {"-movflags", "+faststart"});
}

Command snapshotCommand(std::vector<std::string> arguments, const std::filesystem::path& output) {
    // The image muxer would read "%d" in the name as a frame number; -update
    // makes it write exactly this file.
    append(arguments, {"-frames:v", "1", "-update", "1", output.string()});
    // Duration 0 makes the caller run this without progress reports.
    return {std::move(arguments), 0};
}

// Measured in output time, which is what ffmpeg reports: a trim from 10 to 25 counts 15 s, and 60
// s at speed 2 counts 30 s.
double progressDuration(const ConversionOptions& options, const MediaProbe& probe) {
    if (options.tool == FileTool::trim) return options.end - options.start;
    if (options.tool == FileTool::speed) return probe.duration / options.speed;
    return probe.duration;
}

}  // namespace

// The two scales run in opposite directions: for VideoToolbox a higher number is better, for CRF a
// lower one. Quality 0.5 gives -q:v 47 or -crf 27, and quality 1 gives 75 or 16. An empty encoder
// set selects VideoToolbox.
std::vector<std::string> h264Arguments(const std::set<std::string>& encoders, double quality, bool still) {
    if (!encoders.contains("libx264")) return {"-c:v", "h264_videotoolbox", "-q:v", integer(20 + 55 * quality)};
    std::vector<std::string> arguments{"-c:v", "libx264"};
    if (still) append(arguments, {"-tune", "stillimage"});
    append(arguments, {"-preset", "fast", "-crf", integer(38 - 22 * quality)});
    return arguments;
}

bool needsEncoders(const std::filesystem::path& input, const ConversionOptions& options,
                   const std::filesystem::path& output) {
    if (options.tool == FileTool::audioVideo) return true;
    return options.tool != FileTool::snapshot && encodesH264(shapeOf(input, output));
}

Command command(const std::filesystem::path& input, const ConversionOptions& options,
                const std::filesystem::path& output, const MediaProbe& probe, const std::set<std::string>& encoders) {
    if (options.tool == FileTool::audioVideo) throw std::invalid_argument("audioVideo has a command of its own");
    // An absolute path begins with a slash, so a file name starting with "-" cannot be taken for
    // an option.
    const std::filesystem::path source = std::filesystem::absolute(input);
    const std::filesystem::path target = std::filesystem::absolute(output);
    Shape shape = shapeOf(input, output);
    std::vector<std::string> arguments = progressHeader();
    append(arguments, {"-i", source.string()});
    if (options.tool == FileTool::trim || options.tool == FileTool::snapshot) {
        checkStart(options, probe.duration);
        // Placed after -i, -ss decodes and discards up to the start instead of seeking in the
        // input, which is slower for late starts.
        append(arguments, {"-ss", decimal(options.start)});
    }
    if (options.tool == FileTool::trim) {
        checkEnd(options, probe.duration);
        // -t takes a length, not an end time: 10 to 25 is written as "-ss 10.0 -t 15.0".
        append(arguments, {"-t", decimal(options.end - options.start)});
    }
    // Leaves before filters and codecs, so a snapshot keeps the frame's own size.
    if (options.tool == FileTool::snapshot) return snapshotCommand(std::move(arguments), target);
    if (shape.audioOnly) arguments.push_back("-vn");
    Filters filters;
    appendToolArguments(options, probe, arguments, filters);
    appendScaling(shape, filters);
    if (!filters.video.empty()) append(arguments, {"-vf", joined(filters.video, ',')});
    if (!filters.audio.empty()) append(arguments, {"-af", joined(filters.audio, ',')});
    appendCodecs(shape, options.quality, encoders, arguments);
    arguments.push_back(target.string());
    return {std::move(arguments), progressDuration(options, probe)};
}

Command audioVideoCommand(const std::filesystem::path& audio, const std::filesystem::path& cover,
                          const std::filesystem::path& output, const MediaProbe& probe,
                          const std::set<std::string>& encoders) {
    std::vector<std::string> arguments = progressHeader();
    // -loop applies to the input that follows it, so it must precede the cover's -i. The repeated
    // picture never ends by itself; -shortest stops the output with the audio.
    append(arguments, {"-loop", "1", "-i", std::filesystem::absolute(cover).string(), "-i",
                       std::filesystem::absolute(audio).string()});
    auto h264 = h264Arguments(encoders, 0.68, true);
    arguments.insert(arguments.end(), h264.begin(), h264.end());
    append(arguments, {"-vf", kEvenSizes, "-c:a", "aac", "-pix_fmt", "yuv420p", "-shortest", "-movflags", "+faststart",
                       std::filesystem::absolute(output).string()});
    return {std::move(arguments), probe.duration};
}

}  // namespace varnel::MediaEngine
