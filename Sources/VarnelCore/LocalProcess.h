#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VarnelCore/Model/JobControl.h"

// The conversion library's link to outside programs: finding ffmpeg, running
// one child process to completion and asking ffmpeg for its encoders.
namespace varnel::LocalProcess {

// How long a child may run, and how long it gets between SIGTERM and SIGKILL.
struct Limits {
    std::chrono::milliseconds timeLimit{std::chrono::seconds(600)};
    std::chrono::milliseconds killGrace{std::chrono::seconds(5)};
};

// What the ffmpeg lookup reads: the folder of the running executable, which
// stands for the app bundle, and the environment variables.
struct Environment {
    std::filesystem::path executableFolder;
    std::map<std::string, std::string> variables;

    static Environment current();
};

using Progress = std::function<void(double)>;

// True when APP_SANDBOX_CONTAINER_ID is set, whatever its value.
bool isSandboxed();
bool isSandboxed(const Environment& environment);
// The places ffmpeg is looked for, in order, before dropping absent ones.
std::vector<std::filesystem::path> ffmpegCandidates(const Environment& environment);
// The first candidate that is an executable file; worked out again on every call.
std::optional<std::filesystem::path> ffmpeg();
std::optional<std::filesystem::path> ffmpeg(const Environment& environment);

// Runs the program (never through a shell) until it exits and returns its
// standard output as UTF-8, or "" when that is not valid UTF-8. Standard error
// goes to a private log whose last lines make the message of a failed run.
// With a duration above 0, ffmpeg's "out_time_us=" lines report progress,
// clamped to 0.02...0.98, on the calling thread.
std::string run(const std::filesystem::path& executable, const std::vector<std::string>& args,
                const std::optional<std::filesystem::path>& directory, JobControl& control,
                const Progress& progress = {}, double duration = 0, Limits limits = {});

// The encoder names an ffmpeg executable reports, asked once per executable.
std::set<std::string> encoders(const std::filesystem::path& ffmpeg);

}  // namespace varnel::LocalProcess
