#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Map/Bitmap.h"
#include "Map/SignalSources.h"

namespace tesselwick::ImageFeatures {

inline constexpr std::size_t descriptorLength = 768;

// The image's feature print: a joint RGB histogram (512 bins) and a 4 × 4 grid
// of gradient-orientation histograms (256 bins), each half normalised to sum
// 1, square-rooted and scaled by 1/√2. The definition is frozen: the store's
// signal cache keeps these vectors, so a change must clear it.
std::vector<float> descriptor(const Bitmap& image);

// The descriptor of the file's thumbnail of at most `maxPixelSize` pixels.
std::optional<std::vector<float>> featurePrint(const std::string& path, int maxPixelSize, SignalSources& sources);

}  // namespace tesselwick::ImageFeatures
