#include <mutex>
#include <string_view>

#include "VarnelCore/LocalProcess.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::LocalProcess {
namespace {

// The names listed after the "------" line of `ffmpeg -encoders`.
std::set<std::string> parseEncoderList(std::string_view output) {
    std::set<std::string> names;
    bool listing = false;
    for (std::string_view line : strings::nonEmptyPieces(output, '\n')) {
        if (!listing) {
            listing = strings::trimmedBlanks(line) == "------";
            continue;
        }
        auto words = strings::nonEmptyPieces(line, ' ');
        if (words.size() >= 2) names.emplace(words[1]);
    }
    return names;
}

}  // namespace

std::set<std::string> encoders(const std::filesystem::path& ffmpeg) {
    static std::mutex encoderLock;
    static std::map<std::filesystem::path, std::set<std::string>> encoderCache;
    // Held through the child too, so racing callers ask ffmpeg only once.
    std::lock_guard guard(encoderLock);
    if (auto cached = encoderCache.find(ffmpeg); cached != encoderCache.end()) return cached->second;
    JobControl ownControl;  // the job's Stop must not reach this query
    std::string output = run(ffmpeg, {"-hide_banner", "-encoders"}, std::nullopt, ownControl);
    auto names = parseEncoderList(output);
    encoderCache.emplace(ffmpeg, names);
    return names;
}

}  // namespace varnel::LocalProcess
