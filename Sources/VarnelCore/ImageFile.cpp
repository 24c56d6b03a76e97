/*
 * Opens image files through libvips in two stages. Probing checks the file kind, the loader and
 * the declared size before pixels are decoded, and records what the later steps need. Loading or
 * reducing then produces upright 8-bit sRGB pixels in memory. Failures inside libvips end in the
 * same "not decoded" error.
 */
#include "VarnelCore/ImageFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "VarnelCore/FileRules.h"
#include "VarnelCore/ImageResizing.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/VipsImages.h"

namespace varnel {
namespace {

constexpr std::array<std::string_view, 7> kImageLoaders = {
    "jpegload", "pngload", "webpload", "heifload", "tiffload", "gifload", "svgload",
};

bool beginsWithBM(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a pipe.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char head[2] = {};
    ssize_t count = ::read(fd, head, sizeof head);
    ::close(fd);
    // A file shorter than two bytes gives a smaller count and is refused.
    return count == 2 && head[0] == 'B' && head[1] == 'M';
}

// ImageMagick reads far more than images (PostScript through Ghostscript among
// them), so it is only asked to read BMP files.
bool isAllowed(std::string_view loader, const std::filesystem::path& path) {
    for (std::string_view allowed : kImageLoaders) {
        if (loader == allowed) return true;
    }
    return loader == "magickload" && beginsWithBM(path);
}

std::string loaderNickname(const std::filesystem::path& path) {
    const char* typeName = vips_foreign_find_load(path.c_str());
    if (!typeName) return {};
    // Converts the class name that libvips returns into the short name used by the allow-list and
    // by header. An empty result means no loader was found, and isAllowed refuses it.
    const char* nickname = vips_nickname_find(g_type_from_name(typeName));
    return nickname ? nickname : "";
}

// Being noreturn lets load and reduced end in a catch block without returning a value.
[[noreturn]] void notDecoded() {
    vipsimages::clearError();
    throw VarnelError(texts::kImageNotDecoded);
}

}  // namespace

ImageFile ImageFile::probe(const std::filesystem::path& url) {
    vipsimages::start();
    ImageFile file;
    file.path = std::filesystem::absolute(url);
    // A pipe or device would stall the loader on its first read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file.path, error)) notDecoded();
    file.loader = loaderNickname(file.path);
    // Must come before header, which runs the named loader on the file.
    if (!isAllowed(file.loader, file.path)) notDecoded();
    vips::VImage declared = file.header();
    file.width = declared.width();
    file.height = declared.height();
    FileRules::imageSize(file.width, file.height);
    file.bands = declared.bands();
    // libvips reports 1 when the file carries no orientation.
    file.orientation = vips_image_get_orientation(declared.get_image());
    return file;
}

vips::VImage ImageFile::header() const {
    vips::VImage image;
    try {
        // Calls the approved loader by name, so libvips does not choose again here.
        vips::VImage::call(loader.c_str(),
                           vips::VImage::option()->set("filename", path.c_str())->set("out", &image));
    } catch (const vips::VError&) {
        notDecoded();
    }
    return image;
}

vips::VImage ImageFile::load() const {
    vips::VImage image = header();
    try {
        // copy_memory forces the lazy decode to happen inside this try; otherwise a damaged file
        // would fail later, in the caller's code.
        return vipsimages::upright8BitSRGB(image).copy_memory();
    } catch (const vips::VError&) {
        notDecoded();
    }
}

vips::VImage ImageFile::reduced(std::int64_t width, std::int64_t height) const {
    try {
        // libvips picks the loader again from the same bytes that passed the
        // allow-list, and shrinks while decoding where the format allows.
        vips::VImage image = vips::VImage::thumbnail(
            path.c_str(), static_cast<int>(width),
            vips::VImage::option()->set("height", static_cast<int>(height))->set("size", VIPS_SIZE_FORCE));
        // Shrinking does not settle the colour format, so the result gets the same conversion as
        // in load.
        image = vipsimages::upright8BitSRGB(image);
        return ImageResizing::exactSize(image, width, height).copy_memory();
    } catch (const vips::VError&) {
        notDecoded();
    }
}

}  // namespace varnel
