/*
 * Derives a card's size from a file's category and pixel size, keeping the width fixed and varying
 * only the height.
 */
#include "Layout/CardSizing.h"

#include <cmath>

#include "Files/FileInfo.h"
#include "Foundation/Numeric.h"

namespace tesselwick::CardSizing {

bool isMedia(std::optional<FileCategory> category) {
    return category == FileCategory::image || category == FileCategory::video;
}

Size size(std::optional<FileCategory> category, std::optional<Size> pixelSize) {
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes, before
    // the division below.
    if (!isMedia(category) || !pixelSize || !(pixelSize->width > 0) || !(pixelSize->height > 0)) {
        return documentSize;
    }
    // 4000 by 3000 pixels gives 3000 * 200 / 4000 = 150; 800 by 3000 gives 750, which is cut to
    // 400.
    double height = roundHalfAwayFromZero(pixelSize->height * width / pixelSize->width);
    if (height <= mediaHeightRange.lowerBound) height = mediaHeightRange.lowerBound;
    if (height > mediaHeightRange.upperBound) height = mediaHeightRange.upperBound;
    return {width, height};
}

Size size(const FileInfo& info) { return size(info.category, info.pixelSize); }

Size size(const FileInfo* info) { return info ? size(*info) : documentSize; }

}  // namespace tesselwick::CardSizing
