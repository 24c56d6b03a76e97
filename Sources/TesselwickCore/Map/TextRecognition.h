#pragma once

#include <optional>
#include <string>

#include "Map/Bitmap.h"
#include "Map/SignalSources.h"

namespace tesselwick::TextRecognition {

inline constexpr int minimumSide = 64;
inline constexpr float minimumConfidence = 0.4f;

// The confident lines recognised in the image, cleaned, when they hold more
// than 7 letters; none for images under 64 pixels on a side.
std::optional<std::string> recognize(const Bitmap& image, SignalSources& sources);

}  // namespace tesselwick::TextRecognition
