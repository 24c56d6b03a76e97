#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VarnelCore/Model/ConversionOptions.h"
#include "VarnelCore/Model/ConversionRequest.h"
#include "VarnelCore/Model/FileTool.h"

namespace tesselwick {

// One conversion choice offered for a selection: a menu entry of the context
// menu or a segment of the action wheel.
struct FileAction {
    enum class Mode { each, combined };

    varnel::FileTool tool = varnel::FileTool::convert;
    std::string format;  // empty: each input's default, by FileActions::defaultFormat
    std::int64_t width = 0;
    double quality = 0.82;
    Mode mode = Mode::each;
    std::string title;

    varnel::ConversionOptions options(const std::filesystem::path& input) const;
    // Whether running it needs ffmpeg: any audio or video input, or a webp output.
    bool needsMediaEngine(const std::vector<std::filesystem::path>& inputs) const;
    bool accepts(const std::filesystem::path& input) const;
    std::vector<std::filesystem::path> accepted(const std::vector<std::filesystem::path>& inputs) const;
    // One request per input, or one for all in combined mode; inputs are not checked.
    std::vector<varnel::ConversionRequest> requests(const std::vector<std::filesystem::path>& inputs,
                                                    const std::optional<std::filesystem::path>& destination) const;

    friend bool operator==(const FileAction&, const FileAction&) = default;
};

}  // namespace tesselwick

template <>
struct std::hash<tesselwick::FileAction> {
    std::size_t operator()(const tesselwick::FileAction& action) const noexcept;
};
