#include "VarnelCore/VipsImages.h"

#include <mutex>

namespace varnel::vipsimages {

void start() {
    static std::once_flag once;
    std::call_once(once, [] {
        VIPS_INIT("varnel");
        vips_cache_set_max(0);
    });
}

vips::VImage toVImage(const Image& image) {
    VipsImage* raw = image.vipsImage();
    return vips::VImage(raw, vips::NOSTEAL);
}

Image fromVImage(const vips::VImage& image) {
    VipsImage* raw = image.get_image();
    g_object_ref(raw);
    return Image(raw);
}

namespace {

// A picture from a camera or phone often carries a wider colour profile; the
// pixels are brought into sRGB before the profile is dropped on saving.
vips::VImage intoSRGBProfile(vips::VImage image) {
    if (!image.get_typeof(VIPS_META_ICC_NAME)) return image;
    try {
        return image.icc_transform("srgb", vips::VImage::option()->set("embedded", true));
    } catch (const vips::VError&) {
        clearError();  // a broken profile: the plain conversion below still works
        return image;
    }
}

}  // namespace

vips::VImage upright8BitSRGB(vips::VImage image) {
    image = image.autorot();
    image = intoSRGBProfile(image);
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR) {
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() < 3) image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    bool alpha = image.has_alpha();
    int keep = alpha ? 4 : 3;
    if (image.bands() > keep) {
        vips::VImage colour = image.extract_band(0, vips::VImage::option()->set("n", 3));
        image = alpha ? colour.bandjoin(image.extract_band(image.bands() - 1)) : colour;
    }
    return image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void clearError() { vips_error_clear(); }

}  // namespace varnel::vipsimages
