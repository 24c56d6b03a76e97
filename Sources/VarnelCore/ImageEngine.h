#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VarnelCore/Model/ConversionOptions.h"
#include "VarnelCore/Image.h"
#include "VarnelCore/Model/JobControl.h"

// The conversion library's still-image work. Every operation is synchronous,
// runs on the job's thread and writes at most the one output it is given.
namespace varnel::ImageEngine {

// The upright image. Only the loaders of the image kinds are allowed; the
// declared size meets the size rule before any pixel is read.
Image decode(const std::filesystem::path& url);
// A transparent canvas of that size, after the size rule.
Image context(std::int64_t width, std::int64_t height);
// The type comes from the output's extension: jpg/jpeg, heic/heif, tif/tiff,
// webp (through ffmpeg), anything else PNG. Metadata is never written.
void encode(const Image& image, const std::filesystem::path& output, double quality, JobControl& control);
// The image tools convert, compress, resize, crop and remove metadata.
void convert(const std::filesystem::path& input, const ConversionOptions& options,
             const std::filesystem::path& output, JobControl& control);
// Centred squares of the inputs in a grid of 640-pixel cells on white.
void collage(const std::vector<std::filesystem::path>& inputs, const ConversionOptions& options,
             const std::filesystem::path& output, JobControl& control);
// The payloads of the QR codes found, in the detector's order, duplicates kept.
std::vector<std::string> readQR(const Image& image);

// WebP made by the given ffmpeg from a temporary PNG beside the output;
// without an ffmpeg the media engine is missing. `encode` passes LocalProcess::ffmpeg().
void encodeWebP(const Image& image, const std::filesystem::path& output, double quality, JobControl& control,
                const std::optional<std::filesystem::path>& ffmpeg);
// ffmpeg's arguments for that step.
std::vector<std::string> webpArguments(const std::filesystem::path& png, double quality,
                                       const std::filesystem::path& output);

}  // namespace varnel::ImageEngine
