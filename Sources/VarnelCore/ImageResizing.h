#pragma once

#include <cstdint>

#include <vips/vips8>

// Resampling helpers of the image engine, on upright 8-bit sRGB images.
namespace varnel::ImageResizing {

// Scaled to exactly width × height, with alpha premultiplied around the
// resampling so transparent pixels do not bleed their colour.
vips::VImage resampled(const vips::VImage& image, std::int64_t width, std::int64_t height);
// Trims or extends an image that resampling left a pixel off.
vips::VImage exactSize(const vips::VImage& image, std::int64_t width, std::int64_t height);

}  // namespace varnel::ImageResizing
