#pragma once

#include <optional>
#include <string>

#include "Platform/Media/PixelImage.h"

namespace tesselwick::MediaDecoders {

// Which decoder makes a file's thumbnail, by its extension's content type.
enum class Generator { none, image, pdf, video };
Generator generatorFor(const std::string& path);

// The file's thumbnail fitted in a square of `box` pixels: images shrunk on
// load, a PDF's first page, a video's frame at min(1 s, half its duration).
// None for other types and for files their decoder can't read.
PixelImagePointer thumbnail(const std::string& path, int box);

// A video's duration in seconds, when greater than 0 and finite.
std::optional<double> duration(const std::string& path);

// The time of a video's thumbnail frame.
double thumbnailTime(std::optional<double> duration);

}  // namespace tesselwick::MediaDecoders
