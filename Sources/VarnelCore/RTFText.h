#pragma once

#include <filesystem>
#include <string>

namespace varnel {

// The plain text of an RTF file, read in one streaming pass: paragraphs and
// line breaks become "\n", code-page bytes and \u characters UTF-8, and the
// ignorable destinations (font and colour tables, info, pictures, objects…)
// are skipped without being kept.
class RTFText {
public:
    // Throws "This RTF file could not be read." unless the file starts with
    // "{\rtf", and "Text files are limited to 10 MB." for longer text.
    static std::string read(const std::filesystem::path& url);
};

}  // namespace varnel
