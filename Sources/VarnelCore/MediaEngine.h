#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "VarnelCore/Model/ConversionOptions.h"
#include "VarnelCore/Model/JobControl.h"
#include "VarnelCore/LocalProcess.h"
#include "VarnelCore/MediaProbe.h"

// All audio and video work: one ffmpeg child per step, given absolute paths
// only. Every operation is synchronous and runs on the job's thread.
namespace varnel::MediaEngine {

// One ffmpeg run: its arguments, and the output length that its progress is
// measured against (0: the run reports no progress).
struct Command {
    std::vector<std::string> arguments;
    double duration = 0;
};

// H.264 encoder arguments for an ffmpeg offering these encoders.
std::vector<std::string> h264Arguments(const std::set<std::string>& encoders, double quality, bool still);
// The same, asking the executable for its encoders (once per executable).
std::vector<std::string> h264(const std::filesystem::path& ffmpeg, double quality, bool still);

// Whether `command` needs the encoder names for this conversion.
bool needsEncoders(const std::filesystem::path& input, const ConversionOptions& options,
                   const std::filesystem::path& output);
// The run of every single-file media tool except audioVideo; the output
// format is the output's extension. Throws the tool's messages.
Command command(const std::filesystem::path& input, const ConversionOptions& options,
                const std::filesystem::path& output, const MediaProbe& probe, const std::set<std::string>& encoders);
// A still-picture video of the cover picture for as long as the audio plays.
Command audioVideoCommand(const std::filesystem::path& audio, const std::filesystem::path& cover,
                          const std::filesystem::path& output, const MediaProbe& probe,
                          const std::set<std::string>& encoders);

// Converts one audio or video file into `output` for one media tool.
void convert(const std::filesystem::path& input, const ConversionOptions& options,
             const std::filesystem::path& output, JobControl& control, const LocalProcess::Progress& progress);

// Re-encodes each input into a 1280 × 720 segment, then concatenates them
// unchanged into "joined-video.mp4" in `work`, which it returns.
std::filesystem::path join(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& work,
                           JobControl& control, const LocalProcess::Progress& progress);
// Cuts the video at the options' split times into clips in a folder in
// `work`, which it returns.
std::filesystem::path split(const std::filesystem::path& input, const ConversionOptions& options,
                            const std::filesystem::path& work, JobControl& control,
                            const LocalProcess::Progress& progress);

// The arguments of join's steps.
std::vector<std::string> segmentArguments(const std::filesystem::path& input, bool hasAudio,
                                          const std::filesystem::path& segment,
                                          const std::vector<std::string>& encoderArguments);
std::vector<std::string> concatArguments(const std::filesystem::path& list, const std::filesystem::path& output);
// The split times in ascending order, checked against the duration.
std::vector<double> splitTimes(const std::string& text, double duration);

}  // namespace varnel::MediaEngine
