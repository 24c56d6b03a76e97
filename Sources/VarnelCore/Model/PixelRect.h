#pragma once

#include <cstdint>

namespace varnel {

// A rectangle in whole pixels of an image or frame.
struct PixelRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace varnel
