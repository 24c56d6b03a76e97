#include "Platform/MediaPixelSize.h"

#include <vips/vips.h>

#include "Platform/Media/RegularFile.h"
#include "Platform/Media/Vips.h"

namespace tesselwick {

namespace {

std::optional<Size> headerSize(int fd) {
    VipsSource* source = vips_source_new_from_descriptor(fd);
    if (!source) return std::nullopt;
    // Loading from a source reads the header only; pixels are never decoded here.
    VipsImage* image = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    g_object_unref(source);
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }
    double width = vips_image_get_width(image);
    double height = vips_image_get_height(image);
    int orientation = 1;
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
        vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
        orientation = 1;
    }
    g_object_unref(image);
    if (orientation > 4) return Size{height, width};
    return Size{width, height};
}

}  // namespace

std::optional<Size> mediaPixelSize(int directoryFD, const std::string& name, bool isImage) {
    if (!isImage) return std::nullopt;
    RegularFile file = RegularFile::open(directoryFD, name);
    if (!file.isOpen()) return std::nullopt;
    startVips();
    return headerSize(file.fd());
}

}  // namespace tesselwick
