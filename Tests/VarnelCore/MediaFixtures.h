#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VarnelCore/LocalProcess.h"

// Short clips made by ffmpeg's own test sources, and streams read back with
// ffprobe. Kept tiny: every test runs on two cores.
namespace varnel::testing {

// The real ffmpeg, whatever a test has planted or hidden through the environment.
inline std::filesystem::path ffmpegProgram() {
    auto environment = LocalProcess::Environment::current();
    environment.variables.erase("APP_SANDBOX_CONTAINER_ID");
    environment.variables.erase("VARNEL_FFMPEG");
    auto found = LocalProcess::ffmpeg(environment);
    if (!found) throw std::runtime_error("the tests need ffmpeg");
    return *found;
}

inline void runFfmpeg(const std::vector<std::string>& arguments) {
    JobControl control;
    std::vector<std::string> all{"-nostdin", "-v", "error", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    LocalProcess::run(ffmpegProgram(), all, std::nullopt, control);
}

// A picture of `size` ("160x96") for `seconds`, with a tone when `sound` is set.
inline void writeVideo(const std::filesystem::path& path, const std::string& size, double seconds, bool sound) {
    std::string length = std::to_string(seconds);
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=15:duration=" + length};
    if (sound) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=" + length});
    }
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    if (sound) arguments.insert(arguments.end(), {"-c:a", "aac", "-b:a", "48k"});
    arguments.push_back(path.string());
    runFfmpeg(arguments);
}

// The same streams, shown turned a quarter by the container's display matrix.
inline void writeTurnedCopy(const std::filesystem::path& source, const std::filesystem::path& path) {
    runFfmpeg({"-i", source.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90", path.string()});
}

// A tone of `seconds` with `silence` seconds of silence before and after it.
inline void writeTone(const std::filesystem::path& path, double seconds, double silence = 0) {
    std::string filter = "sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds);
    if (silence > 0) {
        int delay = static_cast<int>(silence * 1000);
        filter += ",adelay=" + std::to_string(delay) + ",apad=pad_dur=" + std::to_string(silence);
    }
    runFfmpeg({"-f", "lavfi", "-i", filter, path.string()});
}

struct ProbedStream {
    std::string type;  // "video" or "audio"
    std::string codec;
    int width = 0;
    int height = 0;
    int channels = 0;
    double duration = 0;
};

// Every stream of the file, as ffprobe reports it.
inline std::vector<ProbedStream> probeStreams(const std::filesystem::path& path) {
    JobControl control;
    std::string output = LocalProcess::run(
        ffmpegProgram().parent_path() / "ffprobe",
        {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height,channels,duration", "-of", "default=nw=1",
         path.string()},
        std::nullopt, control);
    std::vector<ProbedStream> streams;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "codec_name") streams.emplace_back().codec = value;
        if (streams.empty()) continue;
        if (key == "codec_type") streams.back().type = value;
        if (key == "width") streams.back().width = std::atoi(value.c_str());
        if (key == "height") streams.back().height = std::atoi(value.c_str());
        if (key == "channels") streams.back().channels = std::atoi(value.c_str());
        if (key == "duration" && value != "N/A") streams.back().duration = std::atof(value.c_str());
    }
    return streams;
}

inline std::optional<ProbedStream> streamOf(const std::filesystem::path& path, const std::string& type) {
    for (const auto& stream : probeStreams(path)) {
        if (stream.type == type) return stream;
    }
    return std::nullopt;
}

// Fixtures shared by the media tests of one program, each made on first use
// in a folder of their own (not the tests' TMPDIR) and removed at exit.
class MediaFiles {
public:
    static MediaFiles& shared() {
        static MediaFiles files;
        return files;
    }
    // 160×96, 3 s, with sound
    std::filesystem::path video() { return made("video.mp4", [](auto& p) { writeVideo(p, "160x96", 3, true); }); }
    // 160×96, 2 s, no sound
    std::filesystem::path silentVideo() { return made("silent.mp4", [](auto& p) { writeVideo(p, "160x96", 2, false); }); }
    // 96×160, 2 s, with sound
    std::filesystem::path portrait() { return made("portrait.mov", [](auto& p) { writeVideo(p, "96x160", 2, true); }); }
    // the video shown turned a quarter: 96×160
    std::filesystem::path turned() {
        return made("turned.mp4", [this](auto& p) { writeTurnedCopy(video(), p); });
    }
    // mp3, 3 s
    std::filesystem::path tone() { return made("tone.mp3", [](auto& p) { writeTone(p, 3); }); }
    // wav: 1 s silence, 2 s tone, 1 s silence
    std::filesystem::path paddedTone() { return made("padded.wav", [](auto& p) { writeTone(p, 2, 1); }); }
    // 160×96, 12 s, with sound
    std::filesystem::path longVideo() { return made("long.mp4", [](auto& p) { writeVideo(p, "160x96", 12, true); }); }
    // 1000×20, 1 s, no sound
    std::filesystem::path wide() { return made("wide.mp4", [](auto& p) { writeVideo(p, "1000x20", 1, false); }); }
    // 151×93 (4:4:4, which H.264 allows at odd sizes), 1 s, no sound
    std::filesystem::path odd() {
        return made("odd.mkv", [](auto& p) {
            runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=151x93:rate=15:duration=1", "-c:v", "libx264", "-preset",
                       "ultrafast", "-pix_fmt", "yuv444p", p.string()});
        });
    }

private:
    MediaFiles() {
        std::string pattern = "/tmp/varnel-media-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
    }
    ~MediaFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    template <typename Write>
    std::filesystem::path made(const std::string& name, Write write) {
        std::filesystem::path path = folder_ / name;
        if (!std::filesystem::exists(path)) write(path);
        return path;
    }

    std::filesystem::path folder_;
};

}  // namespace varnel::testing
