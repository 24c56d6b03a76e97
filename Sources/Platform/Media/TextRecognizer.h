#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Media/PixelImage.h"

namespace tesselwick::TextRecognizer {

struct Line {
    std::string text;
    float confidence = 0;  // 0 … 1
};

// The text lines tesseract finds in the image (English, LSTM, automatic page
// segmentation, dictionary on), in reading order, one candidate each. None
// when the engine can't start. Each thread keeps an engine of its own.
std::optional<std::vector<Line>> recognize(const PixelImage& image);

}  // namespace tesselwick::TextRecognizer
