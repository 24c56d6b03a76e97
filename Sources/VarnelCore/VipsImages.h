#pragma once

#include <vips/vips8>

#include "VarnelCore/Image.h"

// The bridge between Image and libvips' C++ API, for the engines' sources only.
namespace varnel::vipsimages {

// Starts libvips once, with its operation cache off: 8.14 cannot tell that a
// file changed on disk, so a cached load would hand back stale pixels.
void start();

vips::VImage toVImage(const Image& image);
Image fromVImage(const vips::VImage& image);

// Applies the stored orientation and makes 8-bit sRGB with three bands, or
// four when there is alpha.
vips::VImage upright8BitSRGB(vips::VImage image);
// Forgets libvips' error text after a failure has been turned into ours.
void clearError();

}  // namespace varnel::vipsimages
