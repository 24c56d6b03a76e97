/*
 * Scales an image to an exact size. The two sides have separate factors, so 4000 × 3000 to 1000 ×
 * 600 uses 0.25 and 0.2, and exactSize then corrects a rounding difference.
 */
#include "VarnelCore/ImageResizing.h"

namespace varnel::ImageResizing {

vips::VImage resampled(const vips::VImage& image, std::int64_t width, std::int64_t height) {
    double horizontal = static_cast<double>(width) / image.width();
    double vertical = static_cast<double>(height) / image.height();
    auto options = vips::VImage::option()->set("vscale", vertical)->set("kernel", VIPS_KERNEL_LANCZOS3);
    vips::VImage result;
    if (image.has_alpha()) {
        // Premultiplying leaves floating-point bands, so the result is cast back to 8 bits.
        result = image.premultiply().resize(horizontal, options).unpremultiply().cast(VIPS_FORMAT_UCHAR);
    } else {
        result = image.resize(horizontal, options);
    }
    return exactSize(result, width, height);
}

vips::VImage exactSize(const vips::VImage& image, std::int64_t width, std::int64_t height) {
    if (image.width() == width && image.height() == height) return image;
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    // A 999-pixel row wanted at 1000 repeats its last pixel; a longer one is cut at the right.
    return image.embed(0, 0, w, h, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

}  // namespace varnel::ImageResizing
