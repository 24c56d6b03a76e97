#include "Platform/MediaPixelSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include <vips/vips.h>

namespace tesselwick {

namespace {

void startVips() {
    static std::once_flag once;
    std::call_once(once, [] { VIPS_INIT("tesselwick"); });
}

// Opens without blocking (a FIFO named x.jpg must not stall a scan) and keeps
// the descriptor only for a regular file.
int openRegularFile(int directoryFD, const std::string& name) {
    int fd = openat(directoryFD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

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
    int fd = openRegularFile(directoryFD, name);
    if (fd < 0) return std::nullopt;
    startVips();
    auto size = headerSize(fd);
    close(fd);
    return size;
}

}  // namespace tesselwick
