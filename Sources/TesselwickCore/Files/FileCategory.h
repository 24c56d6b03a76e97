#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Files/ContentType.h"

namespace tesselwick {

// The coarse kind of a file. The order of the cases is the order of allCases.
enum class FileCategory {
    folder,
    image,
    video,
    audio,
    pdf,
    document,
    spreadsheet,
    presentation,
    code,
    text,
    archive,
    application,
    other,
};

inline constexpr std::array<FileCategory, 13> kAllFileCategories{
    FileCategory::folder,       FileCategory::image,    FileCategory::video,
    FileCategory::audio,        FileCategory::pdf,      FileCategory::document,
    FileCategory::spreadsheet,  FileCategory::presentation, FileCategory::code,
    FileCategory::text,         FileCategory::archive,  FileCategory::application,
    FileCategory::other,
};

// The stored text: the case name.
std::string_view text(FileCategory category);
// Exact, case-sensitive match of the stored text.
std::optional<FileCategory> parseFileCategory(std::string_view text);
// "Images", "PDFs", …: labels of the file-type lists and the kind order.
std::string_view displayName(FileCategory category);

// Classifies a content type (nullptr when the file has none). `isDirectory`
// is true for a directory that is not a package.
FileCategory fileCategoryOf(const ContentType* type, bool isDirectory);

}  // namespace tesselwick
