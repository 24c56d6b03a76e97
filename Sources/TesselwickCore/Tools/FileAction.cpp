/*
 * Turns one conversion choice and a list of input paths into conversion requests, and tells which
 * inputs the choice fits. options settles an empty format for each input, and both
 * needsMediaEngine and requests go through it, so the check and the run agree on the format.
 * accepts judges a single path, and accepted keeps the paths it passes, in their order.
 */
#include "Tools/FileAction.h"

#include <algorithm>
#include <cstring>

#include "Foundation/FNV1a.h"
#include "Tools/FileActions.h"
#include "VarnelCore/Model/FileKind.h"
#include "VarnelCore/Model/FilePaths.h"

namespace tesselwick {

varnel::ConversionOptions FileAction::options(const std::filesystem::path& input) const {
    varnel::ConversionOptions options;
    options.tool = tool;
    options.format = format.empty() ? FileActions::defaultFormat(tool, input) : format;
    options.quality = quality;
    options.width = width;
    return options;
}

bool FileAction::needsMediaEngine(const std::vector<std::filesystem::path>& inputs) const {
    for (const auto& input : inputs) {
        auto kind = varnel::identifyFileKind(input);
        // An unidentified file leaves kind empty, which equals neither value, so it goes on to the
        // webp test.
        if (kind == varnel::FileKind::video || kind == varnel::FileKind::audio) return true;
        // webp is the one image format written through ffmpeg.
        if (mode == Mode::each && options(input).format == "webp") return true;
    }
    return false;
}

bool FileAction::accepts(const std::filesystem::path& input) const {
    if (FileActions::isFolder(input)) return false;
    if (tool != varnel::FileTool::convert) return varnel::supports(tool, input);
    auto kind = varnel::identifyFileKind(input);
    if (!kind) return false;
    auto offered = varnel::formats(*kind, input);
    bool offers = std::find(offered.begin(), offered.end(), format) != offered.end();
    // A file is not converted to the format it already has: "photo.JPEG" normalizes to "jpg", so
    // the "jpg" action refuses it.
    return offers && FileActions::normalized(varnel::paths::extension(input)) != format;
}

std::vector<std::filesystem::path> FileAction::accepted(const std::vector<std::filesystem::path>& inputs) const {
    std::vector<std::filesystem::path> result;
    std::copy_if(inputs.begin(), inputs.end(), std::back_inserter(result),
                 [this](const auto& input) { return accepts(input); });
    return result;
}

std::vector<varnel::ConversionRequest> FileAction::requests(
    const std::vector<std::filesystem::path>& inputs, const std::optional<std::filesystem::path>& destination) const {
    if (inputs.empty()) return {};
    // The first input alone settles the options of a combined request, including the default
    // format. front() relies on the check for empty inputs above.
    if (mode == Mode::combined) return {varnel::ConversionRequest{inputs, destination, options(inputs.front())}};
    std::vector<varnel::ConversionRequest> result;
    for (const auto& input : inputs) result.push_back({{input}, destination, options(input)});
    return result;
}

}  // namespace tesselwick

// Equal actions must hash alike, as the defaulted == compares all fields.
std::size_t std::hash<tesselwick::FileAction>::operator()(const tesselwick::FileAction& action) const noexcept {
    tesselwick::FNV1a hash;
    // Hashes raw bytes, so it suits only values that are equal exactly when their bytes are, hence
    // the special case for zero quality below.
    auto addValue = [&hash](const auto& value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        hash.add(std::string_view(bytes, sizeof bytes));
    };
    addValue(action.tool);
    hash.add(action.format);
    // The length is given because a view made from the literal alone would end at the zero and be
    // empty.
    hash.add(std::string_view("\0", 1));  // keeps "ab"+"c" apart from "a"+"bc"
    addValue(action.width);
    addValue(action.quality == 0 ? 0.0 : action.quality);  // 0.0 and -0.0 are equal
    addValue(action.mode);
    hash.add(action.title);
    return static_cast<std::size_t>(hash.value());
}
