/*
 * Holds one counted reference to a libvips image: copying adds a reference, moving takes it over,
 * and the destructor drops it.
 */
#include "VarnelCore/Image.h"

#include <utility>

#include <vips/vips.h>

namespace varnel {

Image::Image(VipsImage* adopted) : image_(adopted) {}

Image::Image(const Image& other) : image_(other.image_) {
    if (image_) g_object_ref(image_);
}

Image::Image(Image&& other) noexcept : image_(std::exchange(other.image_, nullptr)) {}

// The by-value parameter already owns its reference; after the swap it releases the old one on
// return.
Image& Image::operator=(Image other) noexcept {
    std::swap(image_, other.image_);
    return *this;
}

Image::~Image() {
    if (image_) g_object_unref(image_);
}

std::int64_t Image::width() const { return image_ ? vips_image_get_width(image_) : 0; }
std::int64_t Image::height() const { return image_ ? vips_image_get_height(image_) : 0; }
int Image::bands() const { return image_ ? vips_image_get_bands(image_) : 0; }

}  // namespace varnel
