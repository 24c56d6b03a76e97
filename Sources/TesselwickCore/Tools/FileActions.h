#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Tools/FileAction.h"

// Which conversion choices the app offers for a selection of files.
namespace tesselwick::FileActions {

inline constexpr std::array<std::int64_t, 4> kResizeWidths{3840, 1920, 1280, 640};

// Lower-cased, with jpeg → jpg, tif → tiff and aif → aiff.
std::string normalized(std::string_view extension);
// The output format a tool uses for an input when the action names none.
std::string defaultFormat(varnel::FileTool tool, const std::filesystem::path& input);
// A directory, links followed; a failed read means no.
bool isFolder(const std::filesystem::path& url);
// The formats every input can be converted to, less the inputs' own extensions.
std::vector<std::string> convertFormats(const std::vector<std::filesystem::path>& inputs);
FileAction convert(const std::string& format);
// The one-click tools every input supports, resize actions last.
std::vector<FileAction> tools(const std::vector<std::filesystem::path>& inputs);
// The combining tools, for two or more inputs.
std::vector<FileAction> combined(const std::vector<std::filesystem::path>& inputs);
// The wheel's page: tools, or formats (tools when there are no formats);
// without the media engine, the actions that need it are dropped.
std::vector<FileAction> wheelChoices(const std::vector<std::filesystem::path>& inputs, bool tools, bool mediaEngine);

}  // namespace tesselwick::FileActions
