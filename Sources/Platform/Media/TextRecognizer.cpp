/*
 * Finds lines of text in an image with Tesseract. recognize() flattens the pixels to plain RGB,
 * feeds them to its thread's engine and collects the lines that aren't blank. It gives nullopt
 * when the engine is unavailable, the image is empty or recognition fails, and an empty list when
 * no text was found.
 */
#include "Platform/Media/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace tesselwick::TextRecognizer {

namespace {

// Null when the engine or its English data is missing.
tesseract::TessBaseAPI* engine() {
    // Each thread has its own engine, set up on first use and reused after that; `tried` keeps a
    // failed setup from being repeated on every call.
    thread_local std::unique_ptr<tesseract::TessBaseAPI> api;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        auto candidate = std::make_unique<tesseract::TessBaseAPI>();
        if (candidate->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0) {
            candidate->SetPageSegMode(tesseract::PSM_AUTO);
            candidate->SetVariable("debug_file", "/dev/null");
            api = std::move(candidate);
        }
    }
    return api.get();
}

// Premultiplied ARGB words to opaque RGB bytes, on white where transparent.
std::vector<unsigned char> rgbOnWhite(const PixelImage& image) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width()) * image.height() * 3);
    std::size_t at = 0;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint32_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = row[x];
            const unsigned alpha = p >> 24;
            // Premultiplied colour needs only the white share added: alpha 128 with a channel of
            // 64 gives 64 + 127 = 191. A premultiplied channel doesn't exceed alpha, so the sum
            // stays within 255.
            for (int shift : {16, 8, 0}) rgb[at++] = static_cast<unsigned char>(((p >> shift) & 0xff) + 255 - alpha);
        }
    }
    return rgb;
}

}  // namespace

std::optional<std::vector<Line>> recognize(const PixelImage& image) {
    tesseract::TessBaseAPI* api = engine();
    if (!api || image.width() < 1 || image.height() < 1) return std::nullopt;
    const std::vector<unsigned char> rgb = rgbOnWhite(image);
    api->SetImage(rgb.data(), image.width(), image.height(), 3, image.width() * 3);
    std::vector<Line> lines;
    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        return std::nullopt;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            // In a do-while loop continue goes to the condition, so Next() still moves on.
            if (!text) continue;
            std::string line(text.get());
            while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
            if (line.empty()) continue;
            // Tesseract's confidence runs from 0 to 100; 87 becomes 0.87.
            lines.push_back({std::move(line), it->Confidence(tesseract::RIL_TEXTLINE) / 100.0f});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->Clear();
    return lines;
}

}  // namespace tesselwick::TextRecognizer
