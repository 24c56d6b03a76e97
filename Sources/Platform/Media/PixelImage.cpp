/*
 * Holds decoded pixels under checked dimensions and makes turned copies of them. Both make() and
 * upright() end in the constructor, whose checks let row() find a row by plain arithmetic; row()
 * itself relies on the caller for a y within the height.
 */
#include "Platform/Media/PixelImage.h"

#include <cstring>
#include <stdexcept>

namespace tesselwick {

PixelImage::PixelImage(int width, int height, int bytesPerRow, std::vector<std::uint8_t> bytes)
    : width_(width), height_(height), bytesPerRow_(bytesPerRow), bytes_(std::move(bytes)) {
    // The check reads bytes_, as the parameter has already been moved from. The products are
    // 64-bit so that large sizes can't overflow an int.
    if (width < 0 || height < 0 || bytesPerRow % 4 != 0 ||
        static_cast<std::int64_t>(bytesPerRow) < static_cast<std::int64_t>(width) * 4 ||
        static_cast<std::int64_t>(bytes_.size()) != static_cast<std::int64_t>(bytesPerRow) * height) {
        throw std::invalid_argument("pixel rows do not match the image size");
    }
}

std::shared_ptr<const PixelImage> PixelImage::make(int width, int height, int bytesPerRow,
                                                   std::vector<std::uint8_t> bytes) {
    return std::make_shared<const PixelImage>(width, height, bytesPerRow, std::move(bytes));
}

const std::uint32_t* PixelImage::row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(bytes_.data() + static_cast<std::size_t>(y) * bytesPerRow_);
}

std::shared_ptr<const PixelImage> PixelImage::upright(int clockwiseQuarterTurns, bool mirrored) const {
    // In C++ % keeps the sign, so -1 gives -1, then 3: one turn counterclockwise is three
    // clockwise.
    const int turns = ((clockwiseQuarterTurns % 4) + 4) % 4;
    const bool swaps = turns % 2 == 1;
    const int outWidth = swaps ? height_ : width_;
    const int outHeight = swaps ? width_ : height_;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outWidth) * outHeight * 4);
    auto* target = reinterpret_cast<std::uint32_t*>(out.data());
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* source = row(y);
        for (int x = 0; x < width_; ++x) {
            const int sx = mirrored ? width_ - 1 - x : x;
            int tx = sx, ty = y;
            switch (turns) {
                // In a 3 × 2 image one turn sends the top left pixel (0, 0) to (1, 0), the top
                // right of the 2 × 3 result.
                case 1: tx = height_ - 1 - y; ty = sx; break;
                case 2: tx = width_ - 1 - sx; ty = height_ - 1 - y; break;
                case 3: tx = y; ty = width_ - 1 - sx; break;
                default: break;
            }
            target[static_cast<std::size_t>(ty) * outWidth + tx] = source[x];
        }
    }
    return make(outWidth, outHeight, outWidth * 4, std::move(out));
}

}  // namespace tesselwick
