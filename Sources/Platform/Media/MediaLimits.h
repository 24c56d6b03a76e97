#pragma once

#include <cstdint>

namespace tesselwick::MediaLimits {

// Files declaring more pixels than this are not decoded: a small file can
// claim a huge canvas and take the decoder's memory with it.
inline constexpr std::int64_t kMaxDeclaredPixels = std::int64_t{1} << 28;
// The longest side a thumbnail, page or frame is made at.
inline constexpr int kMaxBox = 4096;

inline bool declaresTooManyPixels(std::int64_t width, std::int64_t height) {
    return width <= 0 || height <= 0 || width > kMaxDeclaredPixels / height;
}

}  // namespace tesselwick::MediaLimits
