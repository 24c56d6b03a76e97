/*
 * Gives the other image operations their two starting points, a decoded file and an empty canvas,
 * both wrapped as Image.
 */
#include "VarnelCore/FileRules.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/ImageFile.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/VipsImages.h"

namespace varnel::ImageEngine {

Image decode(const std::filesystem::path& url) {
    return vipsimages::fromVImage(ImageFile::probe(url).load());
}

Image context(std::int64_t width, std::int64_t height) {
    // Checked first, so the narrowing casts to int below cannot overflow.
    FileRules::imageSize(width, height);
    vipsimages::start();
    try {
        // black fills all four bands with zero, and a zero alpha makes the canvas transparent.
        vips::VImage canvas = vips::VImage::black(static_cast<int>(width), static_cast<int>(height),
                                                  vips::VImage::option()->set("bands", 4));
        return vipsimages::fromVImage(
            canvas.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    } catch (const vips::VError&) {
        // libvips keeps its error text in a buffer, which is emptied so that it does not leak into
        // a later report.
        vipsimages::clearError();
        throw VarnelError(texts::kNotEnoughMemory);
    }
}

}  // namespace varnel::ImageEngine
