/*
 * Stands in for the real signal sources: a test fills the public fields, and the overrides answer
 * from them. The counter is atomic and the size list is written under a lock, so calls may come
 * from several threads, but the canned answers are read without the lock and must be set before
 * such calls begin.
 */
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Map/SignalSources.h"

namespace tesselwick::testing {

// Canned answers by path, and a count of every call.
class FakeSignalSources : public SignalSources {
public:
    std::map<std::string, Bitmap> thumbnails;
    std::map<std::string, PDFText> pdfs;
    std::map<std::string, Bitmap> pages;
    std::map<std::string, std::string> documents;
    std::optional<std::vector<RecognizedLine>> lines;  // for every image
    // Lookups that find nothing count too, so an unchanged value proves that no source was asked.
    std::atomic<int> calls{0};
    // In call order. Tests read it without the lock, so only once the calls have ended.
    std::vector<int> thumbnailSizes;

    std::optional<Bitmap> thumbnail(const std::string& path, int maxPixelSize) override {
        ++calls;
        {
            std::lock_guard lock(mutex_);
            thumbnailSizes.push_back(maxPixelSize);
        }
        return find(thumbnails, path);
    }
    std::optional<PDFText> pdfText(const std::string& path) override {
        ++calls;
        return find(pdfs, path);
    }
    // The page number is ignored; each path has one canned page.
    std::optional<Bitmap> pdfPage(const std::string& path, int) override {
        ++calls;
        return find(pages, path);
    }
    std::optional<std::string> documentText(const std::string& path) override {
        ++calls;
        return find(documents, path);
    }
    std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap&) override {
        ++calls;
        return lines;
    }

    static Bitmap solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        Bitmap bitmap{width, height, {}};
        // Three bytes per pixel, so a 4 × 4 bitmap holds 48.
        for (int i = 0; i < width * height; ++i) bitmap.rgb.insert(bitmap.rgb.end(), {r, g, b});
        return bitmap;
    }

private:
    template <typename Map>
    std::optional<typename Map::mapped_type> find(const Map& map, const std::string& path) {
        auto found = map.find(path);
        if (found == map.end()) return std::nullopt;
        return found->second;
    }
    std::mutex mutex_;
};

}  // namespace tesselwick::testing
