/*
 * Turns one image file into another: the input is probed, the chosen tool decides how its pixels
 * are obtained, and the result goes to encode. Cropping decodes the whole image and cuts a
 * rectangle out of it. Compressing and resizing settle a target size first, so that a reduction
 * can shrink during decoding. The other tools pass the full image through.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "Foundation/Numeric.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/ImageFile.h"
#include "VarnelCore/ImageResizing.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/VipsImages.h"

namespace varnel::ImageEngine {
namespace {

// A whole piece that reads as a number, as a leading "+" does too.
std::optional<double> parsedNumber(std::string_view piece) {
    // from_chars does not accept a leading plus, so it is removed first. The parse must also reach
    // the end of the piece, or "16x" would pass as 16.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size() || piece.empty()) return std::nullopt;
    return value;
}

// "16:9" → 16 ÷ 9. Empty pieces and pieces that are not numbers are dropped.
double aspectRatio(std::string_view aspect) {
    std::vector<double> numbers;
    std::size_t start = 0;
    // The comparison includes the size so that the text after the last colon is handled; start
    // then moves one past the size and ends the loop.
    while (start <= aspect.size()) {
        std::size_t end = std::min(aspect.find(':', start), aspect.size());
        std::string_view piece = aspect.substr(start, end - start);
        if (!piece.empty()) {
            if (auto number = parsedNumber(piece)) numbers.push_back(*number);
        }
        start = end + 1;
    }
    // The negated comparisons also reject NaN, which from_chars reads from "nan".
    if (numbers.size() != 2 || !(numbers[0] > 0) || !(numbers[1] > 0)) throw VarnelError(texts::kInvalidAspect);
    return numbers[0] / numbers[1];
}

double clampedFraction(double value) {
    // NaN fails this comparison too and becomes 0.
    if (!(value > 0)) return 0;
    return std::min(value, 1.0);
}

// The aspect crop, expanded outward to whole pixels and kept inside the image.
PixelRect aspectCrop(const ConversionOptions& options, std::int64_t width, std::int64_t height) {
    double ratio = aspectRatio(options.aspect);
    double W = static_cast<double>(width);
    double H = static_cast<double>(height);
    // One side keeps its full length and the other shrinks to fit the ratio. For 2:1 on 1001 × 800
    // the crop is 1001 × 500.5; with cropY at 0.5 the top is 149.75, so rows 149 up to 651 are
    // kept, 502 in all.
    double cropWidth = std::min(ratio * H, W);
    double cropHeight = std::min(W / ratio, H);
    double left = clampedFraction(options.cropX) * (W - cropWidth);
    double top = (H - cropHeight) * clampedFraction(options.cropY);
    std::int64_t x0 = std::max<std::int64_t>(tesselwick::clampToInt64(std::floor(left)), 0);
    std::int64_t y0 = std::max<std::int64_t>(tesselwick::clampToInt64(std::floor(top)), 0);
    std::int64_t x1 = std::min(tesselwick::clampToInt64(std::ceil(left + cropWidth)), width);
    std::int64_t y1 = std::min(tesselwick::clampToInt64(std::ceil(top + cropHeight)), height);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

vips::VImage cropped(const vips::VImage& image, const ConversionOptions& options) {
    // An explicit rectangle wins over the aspect, which is then not even parsed.
    PixelRect rect = options.cropRect ? options.cropRect->pixels(image.width(), image.height(), false)
                                      : aspectCrop(options, image.width(), image.height());
    if (rect.width < 1 || rect.height < 1) throw VarnelError(texts::kCropNotCreated);
    return image.extract_area(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
                              static_cast<int>(rect.height));
}

// The target size; a side below 1 follows the other one.
std::pair<std::int64_t, std::int64_t> targetSize(const ConversionOptions& options, std::int64_t width,
                                                 std::int64_t height) {
    double W = static_cast<double>(width);
    double H = static_cast<double>(height);
    std::int64_t w = options.width;
    std::int64_t h = options.height;
    // For a 4000 × 3000 image, width 1000 without a height gives 1000 × 750. Two given sides are
    // taken as they are, even if that distorts the image; with neither, the size stays.
    if (w < 1 && h > 0) return {tesselwick::clampToInt64(static_cast<double>(h) * W / H), h};
    if (w >= 1 && h > 0) return {w, h};
    if (w >= 1) return {w, tesselwick::clampToInt64(static_cast<double>(w) * H / W)};
    return {width, height};
}

// Reductions shrink while decoding; enlargements resample the whole image.
vips::VImage resized(const ImageFile& file, const ConversionOptions& options) {
    std::int64_t W = file.uprightWidth();
    std::int64_t H = file.uprightHeight();
    auto [width, height] = targetSize(options, W, H);
    // Called only for its size rule; the canvas is dropped. A target outside the limits throws
    // before the pixels are decoded.
    context(width, height);
    if (width == W && height == H) return file.load();
    // Both sides must shrink or stay; if one grows, the whole image is decoded and resampled.
    if (width <= W && height <= H) return file.reduced(width, height);
    return ImageResizing::resampled(file.load(), width, height);
}

}  // namespace

void convert(const std::filesystem::path& input, const ConversionOptions& options,
             const std::filesystem::path& output, JobControl& control) {
    ImageFile file = ImageFile::probe(input);
    vips::VImage image;
    switch (options.tool) {
    case FileTool::crop: image = cropped(file.load(), options); break;
    case FileTool::compress:
    case FileTool::resize: image = resized(file, options); break;
    default: image = file.load(); break;
    }
    encode(vipsimages::fromVImage(image), output, options.quality, control);
}

}  // namespace varnel::ImageEngine
