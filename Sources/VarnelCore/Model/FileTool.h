#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace varnel {

// The twenty-two conversion tools. The order of the cases is the order of allCases.
enum class FileTool {
    convert, compress, resize, crop, metadata, makePDF, collage, readQR, trim, mute, speed,
    snapshot, normalize, channels, mergePDF, splitPDF, extractText, extractArchive, joinVideo,
    splitVideo, audioVideo, silence,
};

inline constexpr std::size_t kFileToolCount = 22;
extern const std::array<FileTool, kFileToolCount> kAllFileTools;

// The raw value and id: the case name.
std::string_view text(FileTool tool);
std::optional<FileTool> parseFileTool(std::string_view text);
std::string_view title(FileTool tool);
std::string_view symbol(FileTool tool);
// True for the tools that combine several inputs into one output.
bool isGroup(FileTool tool);

// Whether the tool accepts this input; an input of no kind is accepted by none.
bool supports(FileTool tool, const std::filesystem::path& input);

}  // namespace varnel
