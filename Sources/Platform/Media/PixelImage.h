#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tesselwick {

// A decoded bitmap, immutable once made and shared by pointer. Each pixel is
// one native-endian 32-bit word 0xAARRGGBB with premultiplied colour, the
// layout of QImage's Format_ARGB32_Premultiplied and cairo's ARGB32, so either
// can wrap the rows without a copy.
class PixelImage {
public:
    // The rows are taken as they are; bytesPerRow ≥ 4 × width, a multiple of 4,
    // and bytes.size() = bytesPerRow × height, else std::invalid_argument.
    static std::shared_ptr<const PixelImage> make(int width, int height, int bytesPerRow,
                                                  std::vector<std::uint8_t> bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    const std::uint8_t* bytes() const { return bytes_.data(); }
    const std::uint32_t* row(int y) const;
    std::uint32_t pixel(int x, int y) const { return row(y)[x]; }

    // The memory the image holds: bytes per row × height.
    std::int64_t cost() const { return static_cast<std::int64_t>(bytesPerRow_) * height_; }

    // A copy turned clockwise by quarter turns (any integer), after an optional
    // mirroring left to right.
    std::shared_ptr<const PixelImage> upright(int clockwiseQuarterTurns, bool mirrored) const;

    PixelImage(int width, int height, int bytesPerRow, std::vector<std::uint8_t> bytes);

private:
    int width_;
    int height_;
    int bytesPerRow_;
    std::vector<std::uint8_t> bytes_;
};

using PixelImagePointer = std::shared_ptr<const PixelImage>;

}  // namespace tesselwick
