#include "Platform/MediaPixelSize.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include <vips/vips.h>

#include "Files/FileInfo.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick {

namespace {

void startVips() {
    static std::once_flag once;
    std::call_once(once, [] { VIPS_INIT("tesselwick"); });
}

// Opens without blocking (a FIFO named x.jpg must not stall a scan) and keeps
// the descriptor only for a regular file.
int openRegularFile(int directoryFD, const std::string& name, std::int64_t& length) {
    int fd = openat(directoryFD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    length = status.st_size;
    return fd;
}

// The file as libvips sees it: seekable anywhere, but every read counts
// against a budget, and a read past it fails. A file named like an image that
// isn't one (or one of megabytes of padding before its header) then costs at
// most the budget instead of a read end to end.
struct BudgetedFile {
    int fd = -1;
    std::int64_t length = 0;
    std::int64_t position = 0;
    std::int64_t budget = 0;
};

gint64 readBudgeted(VipsSourceCustom*, void* buffer, gint64 wanted, gpointer data) {
    auto* file = static_cast<BudgetedFile*>(data);
    if (wanted <= 0) return 0;
    if (file->budget <= 0) {
        errno = EFBIG;
        return -1;
    }
    const gint64 size = std::min(wanted, file->budget);
    ssize_t got = pread(file->fd, buffer, static_cast<std::size_t>(size), file->position);
    if (got < 0) return -1;
    file->position += got;
    file->budget -= got;
    return got;
}

gint64 seekBudgeted(VipsSourceCustom*, gint64 offset, int whence, gpointer data) {
    auto* file = static_cast<BudgetedFile*>(data);
    gint64 base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = file->position; break;
        case SEEK_END: base = file->length; break;
        default: errno = EINVAL; return -1;
    }
    if (offset < 0 ? base < -offset : offset > INT64_MAX - base) {
        errno = EINVAL;
        return -1;
    }
    file->position = base + offset;
    return file->position;
}

VipsSource* budgetedSource(BudgetedFile& file) {
    VipsSourceCustom* source = vips_source_custom_new();
    if (!source) return nullptr;
    g_signal_connect(source, "read", G_CALLBACK(readBudgeted), &file);
    g_signal_connect(source, "seek", G_CALLBACK(seekBudgeted), &file);
    return VIPS_SOURCE(source);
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

// Builds the loader outside the operation cache: a cached result keyed on a
// source's address could be handed to a later source at the same address.
// Loaders read the header when built; pixels only when asked for.
VipsImage* loadHeader(VipsSource* source, const char* loader) {
    if (!loader) loader = vips_foreign_find_load_source(source);
    if (!loader) return nullptr;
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

std::optional<Size> headerSize(BudgetedFile& file, const char* loader) {
    VipsSource* source = budgetedSource(file);
    if (!source) return std::nullopt;
    VipsImage* image = loadHeader(source, loader);
    g_object_unref(source);
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }
    auto size = uprightSize(image);
    g_object_unref(image);
    return size;
}

}  // namespace

std::optional<Size> mediaPixelSize(int directoryFD, const std::string& name, bool isImage) {
    if (!isImage) return std::nullopt;
    BudgetedFile file;
    file.fd = openRegularFile(directoryFD, name, file.length);
    if (file.fd < 0) return std::nullopt;
    file.budget = kMediaHeaderReadLimit;
    startVips();
    auto size = headerSize(file, loaderForType(name));
    close(file.fd);
    return size;
}

}  // namespace tesselwick
