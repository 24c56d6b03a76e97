/*
 * Renders one PDF page through Poppler and Cairo into a PixelImage. pdfThumbnail opens the
 * document and finds the page, render draws it at the wanted size, and copyOut takes the pixels
 * before the surface is destroyed. A step that fails gives a null image.
 */
#include "Platform/Media/PDFThumbnail.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>
#include <poppler.h>

#include "Foundation/Numeric.h"
#include "Platform/Media/MediaLimits.h"

namespace tesselwick {

namespace {

PixelImagePointer copyOut(cairo_surface_t* surface) {
    // Pending drawing must reach memory before the data pointer is read.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return nullptr;
    std::vector<std::uint8_t> bytes(data, data + static_cast<std::size_t>(stride) * height);
    return PixelImage::make(width, height, stride, std::move(bytes));
}

PixelImagePointer render(PopplerPage* page, int box) {
    double pageWidth = 0, pageHeight = 0;
    poppler_page_get_size(page, &pageWidth, &pageHeight);
    // Written as negated comparisons so that a NaN size is refused too.
    if (!(pageWidth > 0) || !(pageHeight > 0) || !std::isfinite(pageWidth) || !std::isfinite(pageHeight)) {
        return nullptr;
    }
    const double scale = box / std::max(pageWidth, pageHeight);
    // A thin page could round to zero: 1 × 10000 points in a box of 256 gives a width of 0.03,
    // raised to 1.
    const int width = std::clamp(clampToInt(std::round(pageWidth * scale)), 1, box);
    const int height = std::clamp(clampToInt(std::round(pageHeight * scale)), 1, box);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    // The two factors come from the rounded sizes, so the page fills the bitmap to its edges: 612
    // × 792 in a box of 100 gives 77 × 100.
    cairo_scale(context, width / pageWidth, height / pageHeight);
    poppler_page_render(page, context);
    cairo_destroy(context);
    // Cairo returns an error surface instead of null and ignores drawing on it, so this one check
    // also covers a failed creation.
    PixelImagePointer image =
        cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? copyOut(surface) : nullptr;
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace

PixelImagePointer pdfThumbnail(int fd, int box, int page) {
    if (box < 1 || box > MediaLimits::kMaxBox || page < 0) return nullptr;
    // Poppler closes the descriptor it is given.
    int own = dup(fd);
    if (own < 0) return nullptr;
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_fd(own, nullptr, &error);
    if (!document) {
        if (error) g_error_free(error);
        return nullptr;
    }
    PixelImagePointer image;
    if (page < poppler_document_get_n_pages(document)) {
        if (PopplerPage* shown = poppler_document_get_page(document, page)) {
            image = render(shown, box);
            g_object_unref(shown);
        }
    }
    g_object_unref(document);
    return image;
}

}  // namespace tesselwick
