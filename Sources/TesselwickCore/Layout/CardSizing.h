#pragma once

#include <optional>

#include "Files/FileCategory.h"
#include "Foundation/Size.h"

namespace tesselwick {

struct FileInfo;

// The size of a file card: pictures follow their aspect ratio, everything
// else has the document size.
namespace CardSizing {

struct HeightRange {
    double lowerBound;
    double upperBound;  // both included
};

inline constexpr double width = 200;
inline constexpr Size documentSize{200, 214};
inline constexpr HeightRange mediaHeightRange{112, 400};

// documentSize when `info` is null.
Size size(const FileInfo* info);
Size size(const FileInfo& info);
Size size(std::optional<FileCategory> category, std::optional<Size> pixelSize);
// Images and videos.
bool isMedia(std::optional<FileCategory> category);

}  // namespace CardSizing
}  // namespace tesselwick
