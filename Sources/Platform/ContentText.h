#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

class SignalSources;

// The text content search reads from a file: the bytes of text and code
// files, read here; every page of a PDF and the whole text of a DOCX or ODT,
// from `documents` (the media helper). At most 8 MiB of text a file.
namespace ContentText {

enum class Kind { none, plain, pdf, wordProcessing };

inline constexpr std::size_t kMaxBytes = 8u << 20;

// By the file name's extension.
Kind kindOf(std::string_view name);
// The text of the file `name` in the open folder `folder` (at `path`), none
// when it cannot be read. Without `documents` only plain files are read.
std::optional<std::string> read(int folder, const std::string& name, const std::string& path, Kind kind,
                                SignalSources* documents);

}  // namespace ContentText

}  // namespace tesselwick
