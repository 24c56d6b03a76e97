/*
 * Draws a PDF page on a white bitmap, scaled from points to pixels, and returns it as an opaque
 * image.
 */
#include <cmath>

#include "Foundation/Numeric.h"
#include "VarnelCore/CairoImages.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel::DocumentEngine {

Image render(const PDFPage& page, double dpi) {
    Size box = page.size();
    // Multiplied before dividing, so 612 points at 150 dpi is exactly 1,275 pixels.
    std::int64_t width = tesselwick::clampToInt64(std::ceil(box.width * dpi / 72));
    // Rounded up so that a partial pixel at the edge is kept: 595 points at 150 dpi is 1,239.58,
    // so 1,240 pixels.
    std::int64_t height = tesselwick::clampToInt64(std::ceil(box.height * dpi / 72));
    ImageEngine::context(width, height);
    cairoimages::Surface bitmap(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS) throw VarnelError(texts::kNotEnoughMemory);
    cairoimages::Context context(cairo_create(bitmap.get()));
    // The white fill comes before the page, which need not paint its own background.
    cairo_set_source_rgb(context.get(), 1, 1, 1);
    cairo_paint(context.get());
    cairo_scale(context.get(), dpi / 72, dpi / 72);
    page.draw(context.get());
    context.reset();
    // Cairo records drawing errors in the surface instead of throwing, so they are picked up here.
    if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS) throw VarnelError(texts::kPageNotRendered);
    return cairoimages::opaqueImage(bitmap.get());
}

}  // namespace varnel::DocumentEngine
