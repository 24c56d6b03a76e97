#include "Platform/MediaPixelSize.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>

#include <vips/vips.h>

#include "Files/FileInfo.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/Media/Vips.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick {

namespace {

// The length of an open regular file, for the capped source.
std::int64_t fileLength(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? status.st_size : 0;
}

// The file as libvips sees it. Reading stops within kMediaHeaderReadLimit
// bytes, so a file named like an image that isn't one (or one with megabytes
// of padding before its header) costs at most that much instead of a read end
// to end. Most loaders see the file as if it ended there: seeks past the end
// fail, which is how libheif learns that data it wants is missing (a read it
// was promised and did not get aborts the process). A TIFF keeps its header
// anywhere in the file, so its loader sees the whole length and a read past
// the allowance fails instead.
struct CappedFile {
    int fd = -1;
    std::int64_t length = 0;
    std::int64_t position = 0;
    std::int64_t allowance = INT64_MAX;  // bytes still to be read
};

gint64 readCapped(VipsSourceCustom*, void* buffer, gint64 wanted, gpointer data) {
    auto* file = static_cast<CappedFile*>(data);
    if (wanted <= 0 || file->position >= file->length) return 0;
    if (file->allowance <= 0) {
        errno = EFBIG;
        return -1;
    }
    const gint64 size = std::min({wanted, file->length - file->position, file->allowance});
    ssize_t got = pread(file->fd, buffer, static_cast<std::size_t>(size), file->position);
    if (got < 0) return -1;
    file->position += got;
    file->allowance -= got;
    return got;
}

gint64 seekCapped(VipsSourceCustom*, gint64 offset, int whence, gpointer data) {
    auto* file = static_cast<CappedFile*>(data);
    gint64 base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = file->position; break;
        case SEEK_END: base = file->length; break;
        default: errno = EINVAL; return -1;
    }
    // Both lie within [0, length], so the sum can't overflow.
    if (offset < -base || offset > file->length - base) {
        errno = EINVAL;
        return -1;
    }
    file->position = base + offset;
    return file->position;
}

struct SourceDeleter {
    void operator()(VipsSource* source) const { g_object_unref(source); }
};
using Source = std::unique_ptr<VipsSource, SourceDeleter>;

Source cappedSource(CappedFile& file) {
    VipsSourceCustom* source = vips_source_custom_new();
    if (!source) return nullptr;
    g_signal_connect(source, "read", G_CALLBACK(readCapped), &file);
    g_signal_connect(source, "seek", G_CALLBACK(seekCapped), &file);
    return Source(VIPS_SOURCE(source));
}

// The loader a file's type names; none leaves the choice to the file's first
// bytes (types no dedicated loader reads, such as BMP or camera raw).
const char* loaderForType(const std::string& name) {
    const ContentType* type = TypeIdentifiers::forExtension(pathExtension(name));
    if (!type) return nullptr;
    struct Entry {
        std::string_view type;
        const char* loader;
    };
    static constexpr Entry kLoaders[] = {
        {"public.jpeg", "jpegload_source"},
        {"public.png", "pngload_source"},
        {"com.compuserve.gif", "gifload_source"},
        {"public.tiff", "tiffload_source"},
        {"public.heif-standard", "heifload_source"},
        {"public.avif", "heifload_source"},
        {"org.webmproject.webp", "webpload_source"},
        {"public.svg-image", "svgload_source"},
    };
    for (const auto& entry : kLoaders) {
        if (type->conforms(entry.type)) return entry.loader;
    }
    return nullptr;
}

// The loader for a type without one of its own, from the file's first bytes.
const char* sniffedLoader(int fd, std::int64_t length) {
    CappedFile file{fd, std::min(length, kMediaHeaderReadLimit)};
    Source source = cappedSource(file);
    return source ? vips_foreign_find_load_source(source.get()) : nullptr;
}

bool isTIFFLoader(const char* loader) {
    return vips_type_find("VipsOperation", loader) == vips_type_find("VipsOperation", "tiffload_source");
}

// Builds the loader outside the operation cache: a cached result keyed on a
// source's address could be handed to a later source at the same address.
// Loaders read the header when built; pixels only when asked for.
VipsImage* loadHeader(VipsSource* source, const char* loader) {
    VipsOperation* operation = vips_operation_new(loader);
    if (!operation) return nullptr;
    g_object_set(operation, "source", source, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    VipsImage* image = nullptr;
    if (vips_object_build(VIPS_OBJECT(operation)) == 0) g_object_get(operation, "out", &image, nullptr);
    vips_object_unref_outputs(VIPS_OBJECT(operation));
    g_object_unref(operation);
    return image;
}

std::optional<Size> uprightSize(VipsImage* image) {
    double width = vips_image_get_width(image);
    double height = vips_image_get_height(image);
    int orientation = 1;
    if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
        vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
        orientation = 1;
    }
    if (orientation > 4) return Size{height, width};
    return Size{width, height};
}

std::optional<Size> headerSize(int fd, std::int64_t length, const char* loader) {
    CappedFile file{fd, length};
    if (isTIFFLoader(loader)) {
        file.allowance = kMediaHeaderReadLimit;
    } else {
        file.length = std::min(length, kMediaHeaderReadLimit);
    }
    Source source = cappedSource(file);
    VipsImage* image = source ? loadHeader(source.get(), loader) : nullptr;
    if (!image) return std::nullopt;
    auto size = uprightSize(image);
    g_object_unref(image);
    return size;
}

}  // namespace

std::optional<Size> mediaPixelSize(int directoryFD, const std::string& name, bool isImage) {
    if (!isImage) return std::nullopt;
    RegularFile file = RegularFile::open(directoryFD, name);
    if (!file.isOpen()) return std::nullopt;
    const std::int64_t length = fileLength(file.fd());
    startVips();
    const char* loader = loaderForType(name);
    if (!loader) loader = sniffedLoader(file.fd(), length);
    auto size = loader ? headerSize(file.fd(), length, loader) : std::nullopt;
    if (!size) vips_error_clear();
    return size;
}

}  // namespace tesselwick
