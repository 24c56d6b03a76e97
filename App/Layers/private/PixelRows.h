#pragma once

#include <cstdint>

namespace tesselwick::PixelRows {

// Premultiplied source pixels laid over a row, as Qt's raster engine blends
// them at opacity 1 (the same rounded products, byte by byte), eight at a time
// where the processor allows.
void sourceOver(std::uint32_t* to, const std::uint32_t* from, int count);
// The same with the source faded first by `alpha` (0…255), as Qt's blend at a
// constant opacity takes it.
void sourceOverFaded(std::uint32_t* to, const std::uint32_t* from, int count, std::uint32_t alpha);
// Plain arithmetic only, as on processors without AVX2.
void sourceOverFadedPlain(std::uint32_t* to, const std::uint32_t* from, int count, std::uint32_t alpha);

}  // namespace tesselwick::PixelRows
