/*
 * Writes an image in the format named by the output's extension. JPEG, HEIC, TIFF and PNG go
 * straight to a libvips saver. WebP takes a detour: encodeWebP calls encode again to write a
 * temporary PNG, then has ffmpeg convert it. The job's control is checked at the start of encode
 * and passed on to the child process.
 */
#include <algorithm>
#include <cmath>

#include "Foundation/Numeric.h"
#include "VarnelCore/Model/FilePaths.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/Leftover.h"
#include "VarnelCore/LocalProcess.h"
#include "VarnelCore/UUIDText.h"
#include "VarnelCore/Model/VarnelError.h"
#include "VarnelCore/VipsImages.h"

namespace varnel::ImageEngine {
namespace {

enum class OutputType { jpeg, heic, tiff, png };

// Compares with lowercase names only; encode passes an extension that is already lowercased.
OutputType outputType(const std::string& extension) {
    if (extension == "jpg" || extension == "jpeg") return OutputType::jpeg;
    if (extension == "heic" || extension == "heif") return OutputType::heic;
    if (extension == "tif" || extension == "tiff") return OutputType::tiff;
    return OutputType::png;
}

// These names must match the savers called in save, because encode looks them up to see whether
// libvips offers them.
const char* saverName(OutputType type) {
    switch (type) {
    case OutputType::jpeg: return "jpegsave";
    case OutputType::heic: return "heifsave";
    case OutputType::tiff: return "tiffsave";
    case OutputType::png: return "pngsave";
    }
    return "pngsave";
}

int qualityFactor(double quality) {
    // Turns 0.85 into 85, and holds 0 at 1 and 1.2 at 100.
    return static_cast<int>(std::clamp<std::int64_t>(tesselwick::clampToInt64(std::round(quality * 100)), 1, 100));
}

// JPEG has no alpha: transparent pixels become white, as on a white page.
vips::VImage flattenedOntoWhite(const vips::VImage& image) {
    // The size rule applies to images without alpha too, so it comes before the early return.
    FileRules::imageSize(image.width(), image.height());
    if (!image.has_alpha()) return image;
    return image.flatten(vips::VImage::option()->set("background", std::vector<double>{255, 255, 255}));
}

// Every saver strips metadata: only the upright pixels are written.
void save(const vips::VImage& image, OutputType type, const std::filesystem::path& output, double quality) {
    // Set once here and carried into each branch. Quality reaches only JPEG and HEIC; TIFF uses
    // lossless Deflate and PNG is lossless as well.
    auto options = vips::VImage::option()->set("strip", true);
    switch (type) {
    case OutputType::jpeg: image.jpegsave(output.c_str(), options->set("Q", qualityFactor(quality))); break;
    case OutputType::heic:
        image.heifsave(output.c_str(), options->set("Q", qualityFactor(quality))
                                           ->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
        break;
    case OutputType::tiff:
        image.tiffsave(output.c_str(), options->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
        break;
    case OutputType::png: image.pngsave(output.c_str(), options); break;
    }
}

}  // namespace

void encode(const Image& image, const std::filesystem::path& output, double quality, JobControl& control) {
    control.check();
    std::string extension = paths::lowercasedExtension(output);
    if (extension == "webp") {
        encodeWebP(image, output, quality, control, LocalProcess::ffmpeg());
        return;
    }
    vipsimages::start();
    OutputType type = outputType(extension);
    // A libvips build can lack a saver, such as the one for HEIC. Asking first gives that case its
    // own message instead of a general encoding failure.
    if (vips_type_find("VipsOperation", saverName(type)) == 0) throw VarnelError(texts::kOutputFormatUnavailable);
    vips::VImage pixels = vipsimages::toVImage(image);
    if (type == OutputType::jpeg) pixels = flattenedOntoWhite(pixels);
    try {
        // libvips evaluates lazily, so an error from an earlier step of the pipeline can also
        // surface here.
        save(pixels, type, output, quality);
    } catch (const vips::VError&) {
        vipsimages::clearError();
        throw VarnelError(texts::kEncodeFailed);
    }
}

std::vector<std::string> webpArguments(const std::filesystem::path& png, double quality,
                                       const std::filesystem::path& output) {
    const std::int64_t percent = tesselwick::clampToInt64(quality * 100);
    // The list goes to the child without a shell, so paths need no quoting. With "-v error" the
    // log holds only errors, and LocalProcess::run builds its failure message from the last lines.
    // ffmpeg picks the format from the output's extension.
    return {"-nostdin", "-v", "error", "-i", png.string(), "-quality", std::to_string(percent), output.string()};
}

void encodeWebP(const Image& image, const std::filesystem::path& output, double quality, JobControl& control,
                const std::optional<std::filesystem::path>& ffmpeg) {
    if (!ffmpeg) throw VarnelError(texts::kMediaEngineMissing);
    // An absolute path begins with a slash, so ffmpeg cannot take a file name with a leading dash
    // for an option.
    std::filesystem::path target = std::filesystem::absolute(output);
    std::filesystem::path png = target.parent_path() / (freshUUIDText() + ".png");
    // Removed whatever happens next; it lies in the job's private work folder.
    Leftover temporary(png);
    // The png extension leads encode past its WebP branch, so the recursion ends after one step.
    // The 1 has no effect on a PNG; ffmpeg applies the real quality.
    encode(image, png, 1, control);
    LocalProcess::run(*ffmpeg, webpArguments(png, quality, target), std::nullopt, control);
}

}  // namespace varnel::ImageEngine
