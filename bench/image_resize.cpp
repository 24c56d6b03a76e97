// Resizing 200 generated 3000 × 2000 photo-like JPEGs to width 640 with
// ImageEngine::convert against ImageMagick's `/usr/bin/convert <in> -resize 640x
// <out>`, one file at a time. The "speedup" counter is ImageMagick's time over
// ours; the goal is at least 3.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <vips/vips.h>

#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/LocalProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
// The images are copies of only four encoded files, 50 of each, so preparing them costs four JPEG
// saves rather than 200.
constexpr int kImages = 200;
constexpr int kVariants = 4;

// Owns one libvips image of the C API.
class Picture {
public:
    Picture() = default;
    ~Picture() {
        // The pointer is still null when the operation that should have filled it failed or was
        // never reached, because check() throws part way through a chain.
        if (image) g_object_unref(image);
    }
    // A copy would hold the same pointer and release its reference a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    VipsImage* image = nullptr;
};

// libvips operations return 0 on success. On failure the reason is in its error buffer, which the
// exception copies as its message.
void check(int result) {
    if (result != 0) throw std::runtime_error(vips_error_buffer());
}

// Smooth colour gradients under blurred noise, so the JPEG codec works about
// as hard as on a photograph.
void writePhotoLike(int seed, const std::filesystem::path& path) {
    // Each step needs an output of its own. A libvips image keeps references to its inputs, and
    // these objects drop only the caller's reference, so release order does not matter.
    Picture xy, x, y, red, green, mixed, blue, noise, blurred, colour, sum, bytes;
    check(vips_xyz(&xy.image, 3000, 2000, nullptr));
    check(vips_extract_band(xy.image, &x.image, 0, nullptr));
    check(vips_extract_band(xy.image, &y.image, 1, nullptr));
    check(vips_linear1(x.image, &red.image, 255.0 / 3000, 0, nullptr));
    check(vips_linear1(y.image, &green.image, 255.0 / 2000, 0, nullptr));
    // The slope and offset depend on the seed, so the variants differ in blue. For seed 3 the last
    // row gives 0.2 * 1999 + 120 = 519.8 before red is added.
    check(vips_linear1(y.image, &mixed.image, 0.05 * (seed + 1), 40.0 * seed, nullptr));
    check(vips_add(mixed.image, red.image, &blue.image, nullptr));
    VipsImage* bands[] = {red.image, green.image, blue.image};
    check(vips_bandjoin(bands, &colour.image, 3, nullptr));
    check(vips_gaussnoise(&noise.image, 3000, 2000, "sigma", 40.0, "mean", 0.0, nullptr));
    check(vips_gaussblur(noise.image, &blurred.image, 1.5, nullptr));
    // The noise has one band and is added to all three colour bands, so it changes brightness
    // rather than hue.
    check(vips_add(colour.image, blurred.image, &sum.image, nullptr));
    // The sums are floating point and can leave 0 to 255; the cast clips them to that range
    // instead of wrapping.
    check(vips_cast(sum.image, &bytes.image, VIPS_FORMAT_UCHAR, nullptr));
    bytes.image->Type = VIPS_INTERPRETATION_sRGB;
    // Most of the work happens here: libvips evaluates lazily, and the save pulls the pixels
    // through the whole chain.
    check(vips_jpegsave(bytes.image, path.c_str(), "Q", 88, nullptr));
}

std::vector<std::filesystem::path> makeImages(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> variants;
    for (int v = 0; v < kVariants; ++v) {
        variants.push_back(folder / ("variant-" + std::to_string(v) + ".jpg"));
        writePhotoLike(v, variants.back());
    }
    std::vector<std::filesystem::path> images;
    for (int i = 0; i < kImages; ++i) {
        images.push_back(folder / ("photo-" + std::to_string(i) + ".jpg"));
        // Photo 5 is a copy of variant 1, since 5 % 4 = 1. The copies are separate files with
        // separate names, so the outputs never collide.
        std::filesystem::copy_file(variants[static_cast<std::size_t>(i % kVariants)], images.back());
    }
    return images;
}

double seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void BM_ResizeAgainstImageMagick(benchmark::State& state) {
    // libvips must be initialised before makeImages() calls its first operation.
    VIPS_INIT("bench");
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and the
    // folder path can be taken only afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    std::filesystem::path folder = pattern;
    auto images = makeImages(folder);
    std::filesystem::create_directory(folder / "ours");
    std::filesystem::create_directory(folder / "convert");
    varnel::ConversionOptions options;
    options.tool = varnel::FileTool::resize;
    options.width = 640;
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        varnel::JobControl control;
        auto start = Clock::now();
        for (const auto& image : images) {
            varnel::ImageEngine::convert(image, options, folder / "ours" / image.filename(), control);
        }
        auto middle = Clock::now();
        for (const auto& image : images) {
            // Each image costs one run of the program, start-up included. "640x" leaves the height
            // to the aspect ratio, about 427 here.
            varnel::LocalProcess::run("/usr/bin/convert",
                                      {image.string(), "-resize", "640x", (folder / "convert" / image.filename()).string()},
                                      std::nullopt, control);
        }
        auto end = Clock::now();
        ours += seconds(middle - start);
        reference += seconds(end - middle);
        // Only our pass becomes the benchmark's time; the ImageMagick pass shows up in the
        // counters alone.
        state.SetIterationTime(seconds(middle - start));
        for (const char* side : {"ours", "convert"}) {
            // Both folders are emptied outside the measured spans, so another iteration would
            // again write new files.
            std::filesystem::remove_all(folder / side);
            std::filesystem::create_directory(folder / side);
        }
    }
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["convert_s"] = reference / static_cast<double>(state.iterations());
    state.counters["speedup"] = reference / ours;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ResizeAgainstImageMagick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
