#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Map/Bitmap.h"
#include "Map/SignalSources.h"

namespace tesselwick::ImageFeatures {

inline constexpr std::size_t descriptorLength = 768;

// Which definition of the descriptor a print was made by. The store's signal
// cache drops its prints when it opens on a file whose prints another revision
// made, so any change to the descriptor must raise it. 1 was the hard-binned
// colour histogram.
inline constexpr std::uint32_t revision = 2;

// The image's feature print: a joint RGB histogram (8 × 8 × 8 bins, each
// pixel spread over the bins around its colour) and a 4 × 4 grid of
// gradient-orientation histograms (256 bins), each half normalised to sum 1,
// square-rooted and scaled by 1/√2.
std::vector<float> descriptor(const Bitmap& image);

// The descriptor of the file's thumbnail of at most `maxPixelSize` pixels.
std::optional<std::vector<float>> featurePrint(const std::string& path, int maxPixelSize, SignalSources& sources);

}  // namespace tesselwick::ImageFeatures
