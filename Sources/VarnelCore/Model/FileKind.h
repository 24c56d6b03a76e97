#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// The five kinds of input file. The order of the cases is the order of allCases.
enum class FileKind { image, video, audio, document, archive };

inline constexpr std::array<FileKind, 5> kAllFileKinds{
    FileKind::image, FileKind::video, FileKind::audio, FileKind::document, FileKind::archive};

// The raw value and id: the case name.
std::string_view text(FileKind kind);
std::optional<FileKind> parseFileKind(std::string_view text);
std::string_view title(FileKind kind);
std::string_view symbol(FileKind kind);

// A directory is an archive; otherwise the lower-cased last extension decides.
std::optional<FileKind> identifyFileKind(const std::filesystem::path& url);
// The output formats offered for an input of this kind, in menu order. The URL
// matters only for documents (PDF or not).
std::vector<std::string> formats(FileKind kind, const std::filesystem::path& input);

}  // namespace varnel
