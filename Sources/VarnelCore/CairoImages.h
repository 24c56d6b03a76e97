#pragma once

#include <cairo.h>

#include <memory>

#include <vips/vips8>

#include "VarnelCore/Image.h"

// Moving pixels between libvips images and cairo image surfaces.
namespace varnel::cairoimages {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

// An ARGB32 surface (premultiplied, native byte order) of an 8-bit sRGB
// image; null when cairo cannot make one of that size.
Surface surface(const vips::VImage& image);
// The opaque pixels of an RGB24 or ARGB32 surface as a three-band image.
Image opaqueImage(cairo_surface_t* surface);

}  // namespace varnel::cairoimages
