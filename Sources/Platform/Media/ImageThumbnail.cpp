/*
 * Decodes an image file into a small 32-bit pixel image through libvips. The descriptor overload
 * does the work: it refuses tiny files, reads the header to check the declared size, then rewinds
 * and makes the thumbnail, which toRGBA normalises and pixelImage packs into words. A failure at
 * any step gives null. The steps move the descriptor's offset, so two threads must not use one
 * descriptor at the same time.
 */
#include "Platform/Media/ImageThumbnail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vips/vips.h>

#include "Platform/Media/MediaLimits.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/Media/Vips.h"

namespace tesselwick {

namespace {

// Owns one reference of a libvips object.
template <typename T>
struct VipsRef {
    T* object = nullptr;
    VipsRef() = default;
    explicit VipsRef(T* o) : object(o) {}
    // A copy would release the same reference twice.
    VipsRef(const VipsRef&) = delete;
    VipsRef& operator=(const VipsRef&) = delete;
    ~VipsRef() {
        if (object) g_object_unref(object);
    }
    // Takes over the caller's reference without adding one. The old image may be released although
    // the new one is computed from it, because libvips keeps its own references to an operation's
    // inputs.
    void reset(T* o) {
        if (object) g_object_unref(object);
        object = o;
    }
};

// Fewer bytes than any image header: libvips 8.14 aborts on an empty file
// (an assertion while buffering it), so such files never reach it.
constexpr off_t kShortestImage = 8;

bool tooShortForAnImage(int fd) {
    struct stat status {};
    // A failed fstat counts as too short. 7 bytes are refused, 8 go on to libvips.
    return fstat(fd, &status) != 0 || status.st_size < kShortestImage;
}

// A source reads from the descriptor's shared offset, so each starts at 0.
VipsSource* sourceFromStart(int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0) return nullptr;
    return vips_source_new_from_descriptor(fd);
}

bool headerWithinCap(int fd) {
    VipsRef<VipsSource> source(sourceFromStart(fd));
    if (!source.object) return false;
    // Opening reads the header and leaves the pixels undecoded, so a huge declared size is turned
    // away before memory is spent on it.
    VipsRef<VipsImage> header(
        vips_image_new_from_source(source.object, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header.object) return false;
    return !MediaLimits::declaresTooManyPixels(vips_image_get_width(header.object),
                                               vips_image_get_height(header.object));
}

// Turns a thumbnail of any interpretation into 8-bit sRGB with alpha.
bool toRGBA(VipsRef<VipsImage>& image) {
    VipsImage* next = nullptr;
    // Colour comes first because it can change the band count: a single grey band becomes three,
    // which the alpha step below then completes.
    if (vips_image_guess_interpretation(image.object) != VIPS_INTERPRETATION_sRGB) {
        if (vips_colourspace(image.object, &next, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return false;
        image.reset(next);
    }
    if (vips_image_get_format(image.object) != VIPS_FORMAT_UCHAR) {
        if (vips_cast_uchar(image.object, &next, nullptr) != 0) return false;
        image.reset(next);
    }
    const int bands = vips_image_get_bands(image.object);
    // Bands past the fourth are dropped; three get an opaque alpha. Anything else that isn't four
    // by now fails the last check.
    if (bands > 4) {
        if (vips_extract_band(image.object, &next, 0, "n", 4, nullptr) != 0) return false;
        image.reset(next);
    } else if (bands == 3) {
        if (vips_addalpha(image.object, &next, nullptr) != 0) return false;
        image.reset(next);
    }
    return vips_image_get_bands(image.object) == 4;
}

std::uint32_t packed(const std::uint8_t* rgba, ThumbnailAlpha alpha) {
    const std::uint32_t a = rgba[3];
    auto channel = [&](std::uint32_t value) -> std::uint32_t {
        // Adding 127 rounds to nearest. Value 200 at alpha 128 gives (25600 + 127) / 255 = 100, or
        // 100 + 127 = 227 on white. The result is at most alpha, so the white share can't push it
        // past 255 into the neighbouring channel.
        std::uint32_t premultiplied = (value * a + 127) / 255;
        return alpha == ThumbnailAlpha::onWhite ? premultiplied + (255 - a) : premultiplied;
    };
    const std::uint32_t outAlpha = alpha == ThumbnailAlpha::onWhite ? 255 : a;
    return outAlpha << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

PixelImagePointer pixelImage(VipsImage* image, ThumbnailAlpha alpha) {
    const int width = vips_image_get_width(image);
    const int height = vips_image_get_height(image);
    std::size_t length = 0;
    // libvips works lazily, so the pixels are computed by this call, and errors in the image data
    // can surface here as null. The image must have passed toRGBA, since the loop reads four bytes
    // per pixel.
    void* memory = vips_image_write_to_memory(image, &length);
    if (!memory) return nullptr;
    const auto* rgba = static_cast<const std::uint8_t*>(memory);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    auto* words = reinterpret_cast<std::uint32_t*>(bytes.data());
    for (std::size_t i = 0, count = static_cast<std::size_t>(width) * height; i < count && i * 4 + 3 < length; ++i) {
        words[i] = packed(rgba + i * 4, alpha);
    }
    g_free(memory);
    return PixelImage::make(width, height, width * 4, std::move(bytes));
}

}  // namespace

PixelImagePointer imageThumbnail(int fd, int maxPixelSize, ThumbnailAlpha alpha) {
    // Refused rather than clamped, unlike the sizes given to HelperSignalSources.
    if (maxPixelSize < 1 || maxPixelSize > MediaLimits::kMaxBox) return nullptr;
    if (tooShortForAnImage(fd)) return nullptr;
    startVips();
    PixelImagePointer result;
    if (headerWithinCap(fd)) {
        VipsRef<VipsSource> source(sourceFromStart(fd));
        VipsImage* thumbnail = nullptr;
        // Width and height limits are equal, and SIZE_DOWN forbids enlarging: with 256, a 4000 x
        // 3000 image becomes 256 x 192 and a 100 x 50 one keeps its size.
        if (source.object && vips_thumbnail_source(source.object, &thumbnail, maxPixelSize, "height", maxPixelSize,
                                                   "size", VIPS_SIZE_DOWN, nullptr) == 0) {
            VipsRef<VipsImage> image(thumbnail);
            if (toRGBA(image)) result = pixelImage(image.object, alpha);
        }
    }
    // libvips gathers messages in one buffer for the process; uncleared, those of failed files
    // would pile up.
    vips_error_clear();
    return result;
}

PixelImagePointer imageThumbnail(const std::string& path, int maxPixelSize, ThumbnailAlpha alpha) {
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen()) return nullptr;
    return imageThumbnail(file.fd(), maxPixelSize, alpha);
}

}  // namespace tesselwick
