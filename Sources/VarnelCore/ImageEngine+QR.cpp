// Finds QR codes by reducing the image to one grey band and handing that to ZXing. The macro must
// come before the ZXing header, as it makes the result text UTF-8 in a std::string.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/VipsImages.h"

namespace varnel::ImageEngine {

std::vector<std::string> readQR(const Image& image) {
    vipsimages::start();
    vips::VImage pixels = vipsimages::toVImage(image);
    // A transparent code reads as dark on white, as on screen.
    if (pixels.has_alpha()) {
        pixels = pixels.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    }
    // The view below borrows these bytes and expects one per pixel, so the image is rendered into
    // memory and must outlive the detection.
    vips::VImage luminance = pixels.colourspace(VIPS_INTERPRETATION_B_W).cast(VIPS_FORMAT_UCHAR).copy_memory();
    auto* data = static_cast<const std::uint8_t*>(luminance.data());
    ZXing::ImageView view(data, luminance.width(), luminance.height(), ZXing::ImageFormat::Lum);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    std::vector<std::string> payloads;
    // An image without a readable code gives an empty list, not an error.
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) payloads.push_back(result.text());
    }
    return payloads;
}

}  // namespace varnel::ImageEngine
