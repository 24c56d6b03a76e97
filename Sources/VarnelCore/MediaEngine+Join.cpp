/*
 * Joins several videos into one, or cuts one into clips, writing the results into the work folder
 * given by the caller. Joining first encodes each input to the same size, frame rate and sound
 * layout, then strings the segments together by copying their streams, which relies on that match.
 * Splitting turns the typed times into boundaries and sends each stretch through convert as a
 * trim. ffmpeg runs once per input or clip, one after the other.
 */
#include <algorithm>
#include <cmath>

#include "VarnelCore/AtomicFile.h"
#include "VarnelCore/MediaArguments.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::MediaEngine {
namespace {

constexpr std::size_t kMostSplitTimes = 100;
constexpr double kSegmentQuality = 0.68;

}  // namespace

std::vector<std::string> segmentArguments(const std::filesystem::path& input, bool hasAudio,
                                          const std::filesystem::path& segment,
                                          const std::vector<std::string>& encoderArguments) {
    std::vector<std::string> arguments{"-nostdin", "-v", "error", "-i", std::filesystem::absolute(input).string()};
    // Silence for a video without sound, so that every segment has the same streams.
    if (!hasAudio) arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"});
    // Fits the picture inside 1280x720 and centres it on a padded frame: 640x480 becomes 960x720
    // with 160 pixels on either side.
    arguments.insert(arguments.end(),
                     {"-vf", "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,setsar=1",
                      "-r", "30"});
    arguments.insert(arguments.end(), encoderArguments.begin(), encoderArguments.end());
    arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-ar", "48000", "-ac", "2", "-shortest",
                                       std::filesystem::absolute(segment).string()});
    return arguments;
}

// With -safe 1 the concat demuxer accepts only plain relative names, which it resolves against the
// list's folder. The list must therefore lie beside the segments.
std::vector<std::string> concatArguments(const std::filesystem::path& list, const std::filesystem::path& output) {
    return {"-nostdin", "-v",   "error", "-f",         "concat",     "-safe", "1", "-i",
            std::filesystem::absolute(list).string(), "-c", "copy", "-movflags", "+faststart",
            std::filesystem::absolute(output).string()};
}

std::filesystem::path join(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& work,
                           JobControl& control, const LocalProcess::Progress& progress) {
    auto ffmpeg = LocalProcess::ffmpeg();
    if (!ffmpeg) throw VarnelError(texts::kMediaEngineMissingForJoin);
    // Asked once and shared by all segments, so they are encoded with the same settings.
    auto encoderArguments = h264(*ffmpeg, kSegmentQuality, false);
    std::string list;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        control.check();
        std::string name = "segment-" + std::to_string(i) + ".mp4";
        bool hasAudio = MediaProbe::read(inputs[i]).hasAudio;
        LocalProcess::run(*ffmpeg, segmentArguments(inputs[i], hasAudio, work / name, encoderArguments), std::nullopt,
                          control);
        list += "file '" + name + "'\n";
        // The extra share in the divisor stands for the final concatenation: three inputs report
        // 0.25, 0.5 and 0.75.
        if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(inputs.size() + 1));
    }
    std::filesystem::path listFile = work / "join.txt";
    writeAtomically(listFile, list);
    std::filesystem::path joined = work / "joined-video.mp4";
    LocalProcess::run(*ffmpeg, concatArguments(listFile, joined), std::nullopt, control);
    return joined;
}

// Accepts times in any order and returns them sorted: "30, 10" in a 60 s file gives 10 and 30.
// Both ends of the file are excluded, since a cut there would make an empty clip, and so are
// duplicates. An empty piece fails to parse and throws.
std::vector<double> splitTimes(const std::string& text, double duration) {
    std::vector<double> times;
    for (std::string_view piece : strings::split(text, ',')) {
        auto time = MediaArguments::parseDecimal(strings::trimmedBlanks(piece));
        if (!time) throw VarnelError(texts::kSplitTimes);
        times.push_back(*time);
    }
    bool valid = duration > 0 && !times.empty() && times.size() <= kMostSplitTimes &&
                 std::all_of(times.begin(), times.end(),
                             [&](double t) { return std::isfinite(t) && t > 0 && t < duration; });
    std::sort(times.begin(), times.end());
    if (!valid || std::adjacent_find(times.begin(), times.end()) != times.end()) throw VarnelError(texts::kSplitTimes);
    return times;
}

std::filesystem::path split(const std::filesystem::path& input, const ConversionOptions& options,
                            const std::filesystem::path& work, JobControl& control,
                            const LocalProcess::Progress& progress) {
    double duration = MediaProbe::read(input).duration;
    std::vector<double> boundaries = splitTimes(options.splitPoints, duration);
    // With the ends added, 10 and 30 in a 60 s file become 0, 10, 30, 60, which makes three clips.
    boundaries.insert(boundaries.begin(), 0);
    boundaries.push_back(duration);
    std::filesystem::path folder = work / (input.stem().string() + "-clips");
    std::filesystem::create_directories(folder);
    std::size_t clips = boundaries.size() - 1;
    for (std::size_t n = 1; n <= clips; ++n) {
        // A copy keeps the other options, such as quality, in force for each clip.
        ConversionOptions clip = options;
        clip.tool = FileTool::trim;
        clip.start = boundaries[n - 1];
        clip.end = boundaries[n];
        clip.format = "mp4";
        // The clip's own progress is dropped, because it would run from low to high again for
        // every clip; only finished clips are counted.
        convert(input, clip, folder / ("clip-" + std::to_string(n) + ".mp4"), control, [](double) {});
        if (progress) progress(static_cast<double>(n) / static_cast<double>(clips));
    }
    return folder;
}

}  // namespace varnel::MediaEngine
