/*
 * Carries pixels between libvips, which keeps bands in RGBA order with plain alpha, and cairo,
 * which keeps premultiplied 32-bit words in rows that may be padded. Both directions reorder the
 * bands for the machine's byte order and deal with the stride, the byte distance between rows.
 */
#include "VarnelCore/CairoImages.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "VarnelCore/VipsImages.h"

namespace varnel::cairoimages {
namespace {

// cairo stores a pixel as one native-endian 32-bit word 0xAARRGGBB.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The bands of an image in another order.
vips::VImage bands(const vips::VImage& image, std::initializer_list<int> order) {
    // Output band i is input band order[i]: {2, 1, 0, 3} turns R, G, B, A into B, G, R, A.
    std::vector<vips::VImage> picked;
    for (int index : order) picked.push_back(image.extract_band(index));
    return vips::VImage::bandjoin(picked);
}

}  // namespace

Surface surface(const vips::VImage& image) {
    vips::VImage rgba = image.has_alpha() ? image : image.bandjoin(255);
    // premultiply() yields floating-point bands, so they are cast back to the single bytes cairo
    // expects.
    vips::VImage premultiplied = rgba.premultiply().cast(VIPS_FORMAT_UCHAR);
    // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A; on a big-endian one as
    // A, R, G, B.
    vips::VImage ordered = kLittleEndian ? bands(premultiplied, {2, 1, 0, 3}) : bands(premultiplied, {3, 0, 1, 2});
    Surface result(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height()));
    if (cairo_surface_status(result.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    std::size_t size = 0;
    // The buffer belongs to the caller and is released with g_free below. Its rows are packed
    // without padding, hence the copy row by row.
    void* pixels = ordered.write_to_memory(&size);
    cairo_surface_flush(result.get());
    unsigned char* target = cairo_image_surface_get_data(result.get());
    int stride = cairo_image_surface_get_stride(result.get());
    std::size_t row = static_cast<std::size_t>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(target + static_cast<std::size_t>(y) * stride, static_cast<unsigned char*>(pixels) + y * row, row);
    }
    g_free(pixels);
    // Tells cairo that the pixels were changed behind its back, so that it drops anything cached
    // from them.
    cairo_surface_mark_dirty(result.get());
    return result;
}

Image opaqueImage(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Reads the padding as extra pixels, stride / 4 to a row, and crops them off afterwards.
    vips::VImage words(vips_image_new_from_memory_copy(cairo_image_surface_get_data(surface),
                                                       static_cast<std::size_t>(stride) * height, stride / 4, height,
                                                       4, VIPS_FORMAT_UCHAR));
    if (stride / 4 != width) words = words.extract_area(0, 0, width, height);
    // Alpha is dropped without undoing the premultiplication, so colours are right only where the
    // surface is opaque.
    vips::VImage rgb = kLittleEndian ? bands(words, {2, 1, 0}) : bands(words, {1, 2, 3});
    return vipsimages::fromVImage(
        rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).copy_memory());
}

}  // namespace varnel::cairoimages
