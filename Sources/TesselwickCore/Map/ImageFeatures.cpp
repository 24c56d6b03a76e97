/*
 * Computes a fixed-length print of a bitmap from its colours and its edges. featurePrint obtains a
 * thumbnail and passes it to descriptor, which gathers both histograms in one buffer of doubles,
 * colours in the first 512 slots and gradients in the other 256. Each part is then normalised on
 * its own into the float result, so neither outweighs the other because of image size or contrast.
 */
#include "Map/ImageFeatures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tesselwick::ImageFeatures {

namespace {

constexpr std::size_t kHistogramBins = 512;
constexpr int kCells = 4;
constexpr int kOrientations = 16;

// Each channel value's share of its two nearest bins, whose centres lie at
// 16, 48, ..., 240: near shades then share bins wherever the edges between
// bins fall. Values beyond the outer centres stay in the outer bin.
struct ChannelSpread {
    std::array<int, 256> low{};
    std::array<double, 256> high{};  // the share of bin low + 1

    ChannelSpread() {
        for (int v = 0; v < 256; ++v) {
            // The value 40 gives t = 0.75, so a quarter of it goes to bin 0 and three quarters to
            // bin 1.
            const double t = std::clamp((v - 16) / 32.0, 0.0, 7.0);
            // Capped at 6 so that low + 1 is still a bin: 240 and above get bin 6 with a share of
            // 1 for bin 7.
            low[v] = std::min(6, static_cast<int>(t));
            high[v] = t - low[v];
        }
    }
};

// A joint histogram spread trilinearly: each pixel adds 1 over the 8 bins
// around its colour.
void addColours(const Bitmap& image, double* histogram) {
    static const ChannelSpread spread;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &image.rgb[i * 3];
        // Red steps by 64, green by 8 and blue by 1. The three bits of corner below add these
        // steps to reach the upper bin of each channel.
        const int bin = spread.low[p[0]] * 64 + spread.low[p[1]] * 8 + spread.low[p[2]];
        const double r = spread.high[p[0]], g = spread.high[p[1]], b = spread.high[p[2]];
        for (int corner = 0; corner < 8; ++corner) {
            const bool R = corner & 4, G = corner & 2, B = corner & 1;
            histogram[bin + (R ? 64 : 0) + (G ? 8 : 0) + (B ? 1 : 0)] +=
                (R ? r : 1 - r) * (G ? g : 1 - g) * (B ? b : 1 - b);
        }
    }
}

void addGradients(const Bitmap& image, double* grid) {
    const int w = image.width, h = image.height;
    // The differences need a neighbour on both sides, so a smaller image leaves the grid at zero.
    if (w < 3 || h < 3) return;
    std::vector<double> grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const std::uint8_t* p = &image.rgb[i * 3];
        grey[i] = (299.0 * p[0] + 587.0 * p[1] + 114.0 * p[2]) / 1000.0;
    }
    auto at = [&](int x, int y) { return grey[static_cast<std::size_t>(y) * w + x]; };
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const double gx = at(x + 1, y) - at(x - 1, y);
            const double gy = at(x, y + 1) - at(x, y - 1);
            const double magnitude = std::sqrt(gx * gx + gy * gy);
            if (magnitude == 0) continue;
            double angle = std::atan2(gy, gx);
            // Opposite directions fold into one orientation, so dark to light counts like light to
            // dark: -π/2 becomes π/2. The next test turns π into 0, including a tiny negative
            // angle that the addition rounded up to π.
            if (angle < 0) angle += std::numbers::pi;
            if (angle >= std::numbers::pi) angle -= std::numbers::pi;
            // An angle of π/2 falls in bin 8; the minimum guards against rounding up to 16.
            const int bin = std::min(kOrientations - 1, static_cast<int>(angle / std::numbers::pi * kOrientations));
            // Multiplying first spreads the width evenly over the cells: at width 10, columns 0 to
            // 2 are cell 0 and 3 to 4 are cell 1. As x is below w, the result stays below 4.
            const int cellX = static_cast<int>(static_cast<std::int64_t>(kCells) * x / w);
            const int cellY = static_cast<int>(static_cast<std::int64_t>(kCells) * y / h);
            grid[(cellY * kCells + cellX) * kOrientations + bin] += magnitude;
        }
    }
}

// Sum 1, square roots, 1/√2: each half then has length 1/√2, the whole 1.
void normalizeHalf(const double* values, std::size_t count, float* out) {
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += values[i];
    // A half without content, such as the gradients of a single-coloured image, stays zero instead
    // of being divided by zero.
    if (!(sum > 0)) return;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(std::sqrt(values[i] / sum) * (1.0 / std::numbers::sqrt2));
}

bool isWellFormed(const Bitmap& image) {
    // The pixel loops index rgb without checking bounds and rely on this exact size.
    return image.width > 0 && image.height > 0 &&
           image.rgb.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
}

}  // namespace

std::vector<float> descriptor(const Bitmap& image) {
    std::vector<float> result(descriptorLength, 0.0f);
    if (!isWellFormed(image)) return result;
    std::vector<double> raw(descriptorLength, 0.0);
    addColours(image, raw.data());
    addGradients(image, raw.data() + kHistogramBins);
    normalizeHalf(raw.data(), kHistogramBins, result.data());
    normalizeHalf(raw.data() + kHistogramBins, descriptorLength - kHistogramBins, result.data() + kHistogramBins);
    return result;
}

std::optional<std::vector<float>> featurePrint(const std::string& path, int maxPixelSize, SignalSources& sources) {
    const std::optional<Bitmap> thumbnail = sources.thumbnail(path, maxPixelSize);
    // Checked here too, because descriptor answers a malformed bitmap with zeros, whereas a caller
    // of this function gets none.
    if (!thumbnail || !isWellFormed(*thumbnail)) return std::nullopt;
    return descriptor(*thumbnail);
}

}  // namespace tesselwick::ImageFeatures
