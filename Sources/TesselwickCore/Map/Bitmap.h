#pragma once

#include <cstdint>
#include <vector>

namespace tesselwick {

// An opaque 8-bit RGB image, row after row without padding, three bytes per
// pixel. Images with transparency arrive already flattened on white.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width × height × 3 bytes

    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

}  // namespace tesselwick
