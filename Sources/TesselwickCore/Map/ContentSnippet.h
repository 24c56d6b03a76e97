#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Files/FileInfo.h"
#include "Map/SignalSources.h"

namespace tesselwick::ContentSnippet {

inline constexpr std::size_t maxCharacters = 1200;
inline constexpr std::size_t maxTextBytes = 65536;
inline constexpr std::int64_t maxDocumentBytes = 19'999'999;

// The text's pieces between white space joined by single spaces, cut to
// `maxCharacters`; none when nothing is left.
std::optional<std::string> clean(std::string_view text);

// A short plain-text excerpt of the file, chosen by its category; none for
// other categories and on every failure. Text and code files are read here;
// everything else is decoded by `sources`.
std::optional<std::string> extract(const FileInfo& info, SignalSources& sources);

// Bytes read from a text file as UTF-8 text: UTF-8 when valid (an incomplete
// character at a cut end dropped when `wasCut`), else ISO Latin 1.
std::string decodeText(std::string_view bytes, bool wasCut);

// At most `limit` bytes of a regular file, opened without blocking; none for
// anything else or on an error.
std::optional<std::string> readPrefix(const std::string& path, std::size_t limit);

}  // namespace tesselwick::ContentSnippet
