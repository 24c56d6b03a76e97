/*
 * Runs one conversion from start to finish: finds ffmpeg, probes the input, asks for the encoders
 * only where the command depends on them, then builds the arguments and runs them. The tool that
 * puts a picture under audio takes its own path, because it needs a second input file.
 */
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/Leftover.h"
#include "VarnelCore/MediaEngine.h"
#include "VarnelCore/UUIDText.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel::MediaEngine {
namespace {

// Commands with duration 0, such as snapshots, run without the progress callback.
void runCommand(const std::filesystem::path& ffmpeg, const Command& command, JobControl& control,
                const LocalProcess::Progress& progress) {
    if (command.duration > 0) {
        LocalProcess::run(ffmpeg, command.arguments, std::nullopt, control, progress, command.duration);
    } else {
        LocalProcess::run(ffmpeg, command.arguments, std::nullopt, control);
    }
}

// The audio under a still picture, which is written as a PNG beside the
// output (in the job's work folder) and removed in every case.
void audioVideo(const std::filesystem::path& ffmpeg, const std::filesystem::path& input,
                const ConversionOptions& options, const std::filesystem::path& output, const MediaProbe& probe,
                JobControl& control, const LocalProcess::Progress& progress) {
    if (!options.coverImage) throw VarnelError(texts::kNoCoverImage);
    std::filesystem::path cover =
        std::filesystem::absolute(output).parent_path() / ("cover-" + freshUUIDText() + ".png");
    // Created before encoding starts, so that a partly written PNG is also removed if encoding
    // throws.
    Leftover temporary(cover);
    ImageEngine::encode(ImageEngine::decode(*options.coverImage), cover, 1, control);
    auto encoders = LocalProcess::encoders(ffmpeg);
    control.check();  // the query above does not see the job's Stop
    runCommand(ffmpeg, audioVideoCommand(input, cover, output, probe, encoders), control, progress);
}

}  // namespace

std::vector<std::string> h264(const std::filesystem::path& ffmpeg, double quality, bool still) {
    return h264Arguments(LocalProcess::encoders(ffmpeg), quality, still);
}

void convert(const std::filesystem::path& input, const ConversionOptions& options,
             const std::filesystem::path& output, JobControl& control, const LocalProcess::Progress& progress) {
    auto ffmpeg = LocalProcess::ffmpeg();
    if (!ffmpeg) throw VarnelError(texts::kMediaEngineMissingRebuild);
    MediaProbe probe = MediaProbe::read(input);
    // Must branch off before command, which throws for this tool.
    if (options.tool == FileTool::audioVideo) {
        audioVideo(*ffmpeg, input, options, output, probe, control, progress);
        return;
    }
    // May stay empty: command reads the set only when it encodes H.264, the case needsEncoders
    // reports.
    std::set<std::string> encoders;
    if (needsEncoders(input, options, output)) {
        encoders = LocalProcess::encoders(*ffmpeg);
        control.check();  // the query above does not see the job's Stop
    }
    runCommand(*ffmpeg, command(input, options, output, probe, encoders), control, progress);
}

}  // namespace varnel::MediaEngine
