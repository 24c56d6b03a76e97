/*
 * Lays pictures out row by row on a white canvas and encodes the result. The layout and the canvas
 * size are checked before an input is read. Each input is then decoded, cut to its centred square,
 * scaled to one cell and painted onto the canvas in place, so the full-size decodes are not held
 * together.
 */
#include <algorithm>
#include <vector>

#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/ImageFile.h"
#include "VarnelCore/ImageResizing.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/VipsImages.h"

namespace varnel::ImageEngine {
namespace {

constexpr std::int64_t kCell = 640;
const std::vector<double> kWhite = {255, 255, 255};

vips::VImage whiteCanvas(std::int64_t width, std::int64_t height) {
    // context applies the size rule, so a grid that is too large throws here.
    vips::VImage transparent = vipsimages::toVImage(context(width, height));
    return transparent.extract_band(0, vips::VImage::option()->set("n", 3))
        .new_from_image(kWhite)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// The centred square, scaled to one cell over white; held in memory so the
// decoded image is released before the next one is read.
vips::VImage cell(const vips::VImage& image) {
    std::int64_t side = std::min(image.width(), image.height());
    int left = static_cast<int>((image.width() - side) / 2);
    int top = static_cast<int>((image.height() - side) / 2);
    vips::VImage square = image.extract_area(left, top, static_cast<int>(side), static_cast<int>(side));
    vips::VImage scaled = ImageResizing::resampled(square, kCell, kCell);
    if (scaled.has_alpha()) scaled = scaled.flatten(vips::VImage::option()->set("background", kWhite));
    return scaled.copy_memory();
}

}  // namespace

void collage(const std::vector<std::filesystem::path>& inputs, const ConversionOptions& options,
             const std::filesystem::path& output, JobControl& control) {
    if (options.columns < 1 || options.columns > 4 || options.gap < 0 || options.gap > 100) {
        throw VarnelError(texts::kCollageLayout);
    }
    std::int64_t count = static_cast<std::int64_t>(inputs.size());
    // No more columns than pictures, and at least one, since the count may be 0 and is divided by
    // below.
    std::int64_t columns = std::max<std::int64_t>(std::min(options.columns, count), 1);
    // Rounds up: 5 pictures in 3 columns take (5 + 2) / 3 = 2 rows.
    std::int64_t rows = (count + columns - 1) / columns;
    std::int64_t gap = options.gap;
    // The gap also runs around the outside: 3 columns and 2 rows with a gap of 10 give 1960 ×
    // 1310.
    vips::VImage canvas = whiteCanvas(columns * kCell + (columns + 1) * gap, rows * kCell + (rows + 1) * gap);
    for (std::int64_t i = 0; i < count; ++i) {
        control.check();
        vips::VImage picture = cell(ImageFile::probe(inputs[static_cast<std::size_t>(i)]).load());
        std::int64_t x = gap + (i % columns) * (kCell + gap);
        std::int64_t y = gap + (i / columns) * (kCell + gap);
        // Changes the canvas pixels directly, which is why whiteCanvas ends in copy_memory.
        canvas.draw_image(picture, static_cast<int>(x), static_cast<int>(y));
    }
    encode(vipsimages::fromVImage(canvas), output, options.quality, control);
}

}  // namespace varnel::ImageEngine
