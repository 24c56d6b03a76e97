/*
 * Finds the ffmpeg program to run. A snapshot of the executable's folder and the environment
 * variables is turned into an ordered list of candidate paths, and the first one that is an
 * executable file wins. Because the search works on the snapshot, a caller can pass an Environment
 * of its own instead of the current one.
 */
#include <unistd.h>
#include <sys/stat.h>

#include <cstring>

#include "VarnelCore/LocalProcess.h"

extern char** environ;

namespace varnel::LocalProcess {
namespace {

constexpr const char* kSandboxVariable = "APP_SANDBOX_CONTAINER_ID";

// The pointer refers into the environment's map, so it is valid only while that entry exists.
const std::string* variable(const Environment& environment, const std::string& name) {
    auto found = environment.variables.find(name);
    return found == environment.variables.end() ? nullptr : &found->second;
}

bool isExecutableFile(const std::filesystem::path& candidate) {
    struct stat info {};
    // stat follows symbolic links, so a link to a program counts. The regular-file test is needed
    // because folders usually have the execute bit too.
    return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(candidate.c_str(), X_OK) == 0;
}

// Absolute entries only: a relative one would make the lookup depend on the
// working folder.
void appendPathEntries(const std::string& searchPath, std::vector<std::filesystem::path>& candidates) {
    std::size_t start = 0;
    // "/usr/bin::bin" yields only /usr/bin/ffmpeg: the empty middle piece and the relative "bin"
    // are not absolute.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::filesystem::path entry = searchPath.substr(start, end - start);
        if (entry.is_absolute()) candidates.push_back(entry / "ffmpeg");
        start = end + 1;
    }
}

}  // namespace

Environment Environment::current() {
    Environment environment;
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the folder stays empty and ffmpegCandidates leaves out the paths
    // next to the executable.
    if (!error) environment.executableFolder = executable.parent_path();
    for (char** entry = environ; entry && *entry; ++entry) {
        // Splits at the first equals sign, so "A=b=c" gives the value "b=c".
        const char* equals = std::strchr(*entry, '=');
        if (!equals) continue;
        environment.variables.emplace(std::string(*entry, static_cast<std::size_t>(equals - *entry)), std::string(equals + 1));
    }
    return environment;
}

// Only the presence of the variable counts, so an empty value also means sandboxed.
bool isSandboxed() { return ::getenv(kSandboxVariable) != nullptr; }

bool isSandboxed(const Environment& environment) { return variable(environment, kSandboxVariable) != nullptr; }

std::vector<std::filesystem::path> ffmpegCandidates(const Environment& environment) {
    std::vector<std::filesystem::path> candidates;
    if (!environment.executableFolder.empty()) {
        candidates.push_back(environment.executableFolder / "ffmpeg");
        candidates.push_back(environment.executableFolder / "bin" / "ffmpeg");
    }
    // Inside the sandbox the search ends with the copies next to the executable; neither variables
    // nor system folders are consulted.
    if (isSandboxed(environment)) return candidates;
    // Comes ahead of the fixed locations, so the user's choice beats an installed copy. An empty
    // value is still added here and skipped in ffmpeg.
    if (auto chosen = variable(environment, "VARNEL_FFMPEG")) candidates.emplace_back(*chosen);
    candidates.emplace_back("/opt/homebrew/bin/ffmpeg");
    candidates.emplace_back("/usr/local/bin/ffmpeg");
    if (auto home = variable(environment, "HOME"); home && !home->empty()) {
        candidates.push_back(std::filesystem::path(*home) / ".local/bin/ffmpeg");
    }
    candidates.emplace_back("/usr/bin/ffmpeg");
    // Searched last, so PATH matters only when no earlier candidate can be run.
    if (auto searchPath = variable(environment, "PATH")) appendPathEntries(*searchPath, candidates);
    return candidates;
}

std::optional<std::filesystem::path> ffmpeg() { return ffmpeg(Environment::current()); }

std::optional<std::filesystem::path> ffmpeg(const Environment& environment) {
    for (const auto& candidate : ffmpegCandidates(environment)) {
        if (!candidate.empty() && isExecutableFile(candidate)) return candidate;
    }
    // No match is not an error here; encodeWebP turns it into its "media engine missing" message.
    return std::nullopt;
}

}  // namespace varnel::LocalProcess
