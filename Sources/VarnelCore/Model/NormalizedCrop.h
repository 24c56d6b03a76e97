#pragma once

#include <cstdint>

#include "VarnelCore/Model/PixelRect.h"

namespace varnel {

// A crop in fractions of an image's width and height, from its top-left corner.
struct NormalizedCrop {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // Finite, not negative, not empty and inside the image (with a small tolerance).
    bool isValid() const;
    // The crop in pixels; `even` asks for even sizes and positions (video frames).
    PixelRect pixels(std::int64_t imageWidth, std::int64_t imageHeight, bool even) const;

    friend bool operator==(const NormalizedCrop&, const NormalizedCrop&) = default;
};

}  // namespace varnel
