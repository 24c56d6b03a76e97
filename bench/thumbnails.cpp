// Small thumbnails of 1,000 camera-sized JPEGs through the thumbnail provider
// and its helper processes, against ImageMagick's `convert FILE -thumbnail
// 256x256 rgba:OUT` on the same files with as many processes at once; one
// helper round trip against the same libvips call in this process; and the
// first thumbnail from a pool whose helper ended for idling against one from
// its running helper.
// Set TESSELWICK_BENCH_PHOTOS to a folder to keep the photos there (making
// them takes a while); otherwise they are made in a temporary folder and
// removed. TESSELWICK_BENCH_CONVERT names ImageMagick's convert (default
// /usr/bin/convert).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <vips/vips.h>

#include "Platform/Media/ImageThumbnail.h"
#include "Platform/Media/MediaHelperProcess.h"
#include "Platform/Media/Vips.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "System/HelperThumbnailSource.h"
#include "System/MediaHelperPool.h"
#include "System/ThumbnailProvider.h"
#include "Support/ProgramPaths.h"

// Three benchmarks, each registered for a single iteration, time their own inner loops on the
// steady clock and report through counters, because the library's own time lumps both sides of a
// comparison together. The first two share one set of photos, built on first use and removed at
// normal exit unless kept; the third makes one photo for itself. Building either also starts
// libvips, so it must come before other image work in this process. The provider and pool deliver
// answers while a ManualLoop is run, whereas the round-trip benchmark drives a helper directly and
// blocks on a condition variable.
extern char** environ;

using namespace tesselwick;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPhotos = 1000;
// This many photos are encoded; the rest are file copies of them, so setup costs eight encodes
// rather than a thousand.
constexpr int kDistinct = 8;
constexpr int kWidth = 4032, kHeight = 3024;

// A 12-megapixel photo-like JPEG: smooth colour ramps with a pattern, so that
// it compresses like a photo rather than a flat fill.
void makePhoto(const std::string& path, int seed) {
    VipsImage *xyz = nullptr, *bands[3] = {}, *joined = nullptr, *photo = nullptr;
    vips_xyz(&xyz, kWidth, kHeight, nullptr);
    VipsImage *x = nullptr, *y = nullptr;
    vips_extract_band(xyz, &x, 0, nullptr);
    vips_extract_band(xyz, &y, 1, nullptr);
    VipsImage *sum = nullptr, *product = nullptr;
    vips_add(x, y, &sum, nullptr);
    vips_multiply(x, y, &product, nullptr);
    // Each band is input * scale + offset, in float. With seed 3 this one starts at 27 and passes
    // 255 near x = 3605; the cast to uchar below clips such values instead of wrapping them.
    vips_linear1(x, &bands[0], 255.0 / kWidth, seed * 9.0, nullptr);
    vips_linear1(sum, &bands[1], 0.03, seed * 31.0, nullptr);
    vips_linear1(product, &bands[2], 1e-4, 0, nullptr);
    vips_bandjoin(bands, &joined, 3, nullptr);
    vips_cast_uchar(joined, &photo, nullptr);
    // The calls above only describe a pipeline; the pixels are computed as the save pulls them
    // through.
    if (vips_jpegsave(photo, path.c_str(), "Q", 90, nullptr) != 0) std::abort();
    for (VipsImage* image : {xyz, x, y, sum, product, bands[0], bands[1], bands[2], joined, photo}) {
        g_object_unref(image);
    }
}

struct Photos {
    std::filesystem::path root;
    bool keep = false;
    std::vector<std::string> paths;

    // Fills in all the paths first, so that the threads only read the vector. Files already there
    // are left alone, which lets a kept folder be reused without encoding again.
    Photos() {
        startVips();
        if (const char* kept = std::getenv("TESSELWICK_BENCH_PHOTOS")) {
            root = kept;
            keep = true;
        } else {
            // The process id keeps two runs at the same time out of each other's folder.
            root = std::filesystem::temp_directory_path() / ("tesselwick-photos-" + std::to_string(getpid()));
        }
        std::filesystem::create_directories(root);
        for (int i = 0; i < kPhotos; ++i) paths.push_back((root / ("IMG_" + std::to_string(1000 + i) + ".jpg")).string());
        std::vector<std::thread> makers;
        for (int seed = 0; seed < kDistinct; ++seed) {
            makers.emplace_back([this, seed] {
                if (!std::filesystem::exists(paths[seed])) makePhoto(paths[seed], seed);
            });
        }
        // The copies below read the first eight files, so all of them must be finished here. Photo
        // 13, for example, is a copy of photo 13 % 8 = 5.
        for (auto& maker : makers) maker.join();
        for (int i = kDistinct; i < kPhotos; ++i) {
            if (!std::filesystem::exists(paths[i])) std::filesystem::copy_file(paths[i % kDistinct], paths[i]);
        }
    }
    ~Photos() {
        if (!keep) std::filesystem::remove_all(root);
    }
};

const Photos& photos() {
    static Photos instance;
    return instance;
}

std::string helperPath() { return tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH); }

std::string convertPath() {
    const char* chosen = std::getenv("TESSELWICK_BENCH_CONVERT");
    return chosen ? chosen : "/usr/bin/convert";
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every photo's small thumbnail through the provider; returns when all are answered.
double providerRun() {
    ManualLoop loop;
    ManualWorkers workers;
    auto source = std::make_shared<HelperThumbnailSource>(loop, helperPath());
    auto provider = ThumbnailProvider::make(loop, workers, source, nullptr);
    const auto start = Clock::now();
    int answered = 0, images = 0;
    for (const auto& path : photos().paths) {
        // The callback holds references to this function's counters, which stay valid because the
        // loop below runs until all the answers are in.
        provider->request({path, ThumbnailProvider::Size::small, std::nullopt}, nullptr, [&](PixelImagePointer image) {
            ++answered;
            images += image != nullptr;
        });
    }
    loop.runUntil([&] { return answered == kPhotos; }, std::chrono::minutes(10));
    // A null image counts as an answer but not as an image, so a run with failed thumbnails aborts
    // instead of passing as a fast one.
    if (images != kPhotos) std::abort();
    return seconds(start);
}

// Starts one convert and returns without waiting; convertRun reaps it. The pointers refer into
// argv's strings, so argv must not grow or go away before posix_spawn returns, and the list must
// end in a null pointer. Raw output to /dev/null leaves encoding and disk writes out of the time.
pid_t spawnConvert(const std::string& path) {
    std::vector<std::string> argv{convertPath(), path, "-thumbnail", "256x256", "rgba:/dev/null"};
    std::vector<char*> arguments;
    for (auto& argument : argv) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) std::abort();
    return pid;
}

// The same thumbnails by convert, keeping `parallel` of them running.
double convertRun(std::size_t parallel) {
    const auto start = Clock::now();
    std::size_t next = 0, running = 0;
    while (next < photos().paths.size() || running > 0) {
        while (running < parallel && next < photos().paths.size()) {
            spawnConvert(photos().paths[next++]);
            ++running;
        }
        int status = 0;
        // Takes whichever child ends first, so one slow photo does not keep the other places
        // empty.
        if (wait(&status) > 0) {
            --running;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
        }
    }
    return seconds(start);
}

void BM_ProviderVersusImageMagick(benchmark::State& state) {
    if (access(convertPath().c_str(), X_OK) != 0) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    // Builds the photos now; otherwise the first use inside providerRun would count their making
    // as provider time.
    photos();
    double provider = 0, convert = 0;
    for (auto _ : state) {
        provider = providerRun();
        convert = convertRun(HelperThumbnailSource::defaultPoolSize());
    }
    state.counters["provider_s"] = provider;
    state.counters["convert_s"] = convert;
    state.counters["speedup"] = convert / provider;  // target ≥ 3
}
BENCHMARK(BM_ProviderVersusImageMagick)->Iterations(1)->Unit(benchmark::kSecond);

// Waits for one answer at a time from a helper.
class OneAnswer {
public:
    // The callbacks keep a pointer to this object, so it must outlive the helper that gets them.
    MediaHelperProcess::Events events() {
        return {[this](MediaAnswer) {
                    std::lock_guard lock(mutex_);
                    ++answers_;
                    changed_.notify_one();
                },
                [] {}};
    }
    // Takes a running total, not a number of new answers, so an answer that arrives before the
    // call is not missed.
    void wait(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answers_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int answers_ = 0;
};

void BM_HelperRoundTripVersusInProcess(benchmark::State& state) {
    constexpr int kRounds = 100;
    const auto& paths = photos().paths;
    // Declared before the helper, and so destroyed after it.
    OneAnswer waiter;
    auto helper = MediaHelperProcess::start(helperPath(), waiter.events());
    if (!helper) {
        state.SkipWithError("the media helper is not built");
        return;
    }
    // Both settings hold for this whole process: one thread per pipeline, and no cache of earlier
    // operations.
    vips_concurrency_set(1);  // as the helper runs it
    vips_cache_set_max(0);
    double inProcess = 0, roundTrip = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(imageThumbnail(paths[i], 256));
        inProcess = seconds(start);
        start = Clock::now();
        for (int i = 0; i < kRounds; ++i) {
            helper->send(MediaRequest{static_cast<std::uint64_t>(i + 1), MediaRequestKind::thumbnail, paths[i], 256, 0});
            // The total matches the round: the first request waits for 1 answer, the hundredth for
            // 100, so no two requests overlap. This counts on a fresh waiter, hence on the single
            // iteration registered below.
            waiter.wait(i + 1);
        }
        roundTrip = seconds(start);
    }
    state.counters["in_process_ms"] = inProcess * 1000 / kRounds;
    state.counters["round_trip_ms"] = roundTrip * 1000 / kRounds;
    state.counters["ratio"] = roundTrip / inProcess;  // target ≤ 1.25
}
BENCHMARK(BM_HelperRoundTripVersusInProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

// One photo of its own: the restart bench needs no thousand.
struct OnePhoto {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tesselwick-restart-" + std::to_string(getpid()));
    // Built from root, so it must stay declared after it.
    std::string path = (root / "IMG_1000.jpg").string();

    OnePhoto() {
        startVips();
        std::filesystem::create_directories(root);
        makePhoto(path, 3);
    }
    ~OnePhoto() { std::filesystem::remove_all(root); }
};

void BM_FirstThumbnailAfterIdleVersusWarm(benchmark::State& state) {
    constexpr int kRounds = 20;
    static const OnePhoto photo;
    ManualLoop loop;
    auto pool = MediaHelperPool::make(loop, helperPath(), 1);
    // Times one request from submit to answer, and aborts if no image came back.
    auto thumbnail = [&] {
        bool done = false, image = false;
        const auto start = Clock::now();
        pool->submit(MediaRequest{0, MediaRequestKind::thumbnail, photo.path, 256, 0}, [&](MediaAnswer answer) {
            done = true;
            image = answer.image != nullptr;
        });
        loop.runUntil([&] { return done; }, std::chrono::seconds(60));
        if (!image) std::abort();
        return seconds(start);
    };
    double cold = 0, warm = 0, coldWorst = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Moves the loop's time past the idle limit without really waiting, then lets the
            // helper end. In round 0 none has started yet, so that request is a cold start too.
            loop.advance(MediaHelperProcess::kIdleSeconds);
            loop.runUntil([&] { return pool->runningHelpers() == 0; });
            const double first = thumbnail();
            // Shows that the first request really started a helper and that the earlier warm ones
            // did not: the count must be 1 after round 0 and 20 after round 19.
            if (pool->startedHelpers() != static_cast<std::size_t>(round + 1)) std::abort();
            cold += first;
            coldWorst = std::max(coldWorst, first);
            // The loop's time has not been advanced since the first request, so its helper is
            // still there to answer.
            warm += thumbnail();
        }
    }
    state.counters["after_idle_ms"] = cold * 1000 / kRounds;
    // A single measurement, so it is not divided by the rounds.
    state.counters["after_idle_worst_ms"] = coldWorst * 1000;
    state.counters["warm_ms"] = warm * 1000 / kRounds;
    state.counters["ratio"] = cold / warm;
    state.counters["timeout_ms"] = MediaHelperPool::kTimeout * 1000;  // the bound a first answer must keep
}
BENCHMARK(BM_FirstThumbnailAfterIdleVersusWarm)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
