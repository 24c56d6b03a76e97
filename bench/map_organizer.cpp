// "Organize by Map" over 2,000 files whose signals all come from the store's
// cache, against clustering the same points alone; and k-means at the Linux
// feature length against a plain Lloyd loop over nested vectors.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cfloat>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Map/FeatureBuilder.h"
#include "Map/KMeans.h"
#include "Map/MapOrganizer.h"
#include "Map/SeededGenerator.h"
#include "Map/SimilarityMap.h"
#include "Map/VectorMath.h"
#include "Persistence/BoardStore.h"

namespace {

using namespace tesselwick;

constexpr int kFiles = 2000;
const char* const kWords[] = {"invoice", "holiday", "budget", "recipe", "contract", "beach", "meeting", "design",
                              "garden", "report", "travel", "tax", "photo", "letter", "summary", "plan"};
const char* const kFolders[] = {"Work", "Home", "Trips", "Finance", "Kitchen", "Clients"};

struct Corpus {
    std::filesystem::path folder;
    std::unique_ptr<BoardStore> store;
    std::vector<FileRef> files;

    Corpus() {
        // The process id keeps two runs at the same time from sharing one store.
        folder = std::filesystem::temp_directory_path() / ("tesselwick-bench-map-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        store = std::make_unique<BoardStore>((folder / "store.sqlite").string());
        // The fixed seed repeats the same names, snippets and image vectors in every run; only the
        // ids are new. Adding or reordering draws changes everything drawn after them.
        SeededGenerator random(42);
        for (int i = 0; i < kFiles; ++i) {
            // Files 0, 3, 6 and so on are images, 667 of the 2,000; only these get an image vector
            // beside their snippet.
            const bool image = i % 3 == 0;
            const std::string topic = kWords[random.next(std::size(kWords))];
            FileRef file;
            file.id = UUID::random();
            file.info.name = topic + " " + kWords[random.next(std::size(kWords))] + std::to_string(i) +
                             (image ? ".jpg" : ".txt");
            file.info.path = "/bench/" + std::string(kFolders[random.next(std::size(kFolders))]) + "/" + file.info.name;
            file.info.category = image ? FileCategory::image : FileCategory::text;
            file.info.size = 1000 + i;
            file.info.modified = Date{700000000.0 + i};
            BoardStore::Signals signals;
            std::string snippet;
            for (int w = 0; w < 40; ++w) snippet += std::string(kWords[random.next(std::size(kWords))]) + " ";
            signals.snippet = snippet;
            if (image) {
                std::vector<float> print(FeatureBuilder::imageDimension);
                for (float& value : print) value = random.random(1.0f);
                signals.image = VectorMath::normalized(print);
            }
            // The info must be complete here: the signals are stored with it, and the organizer
            // later receives the same info through files. The file is moved into the list only
            // afterwards.
            store->storeSignals(signals, file.info);
            files.push_back(std::move(file));
        }
    }
    ~Corpus() {
        // The store is closed before its folder is deleted. Left to the member's own destructor,
        // it would close only after this body had run.
        store.reset();
        std::error_code ignored;
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }
};

Corpus& corpus() {
    static Corpus shared;
    return shared;
}

void BM_MapOrganizerRun(benchmark::State& state) {
    const MapOrganizer organizer(FeatureBuilder(), corpus().store.get());
    for (auto _ : state) {
        auto output = organizer.run(corpus().files, [] { return false; }, [](double) {});
        benchmark::DoNotOptimize(output);
    }
}
// Wall time, so that work done on other threads would count too.
BENCHMARK(BM_MapOrganizerRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimilarityMapClustersAlone(benchmark::State& state) {
    const MapOrganizer organizer(FeatureBuilder(), corpus().store.get());
    // The points are made once, before the loop, from the same files and cached signals as the
    // full run. The difference between the two benchmarks is then the cost of everything but
    // clustering.
    const std::vector<MapPoint> points = organizer.points(corpus().files, [] { return false; }, [](double) {});
    for (auto _ : state) {
        auto clusters = SimilarityMap::clusters(points, MapOrganizer::seed);
        benchmark::DoNotOptimize(clusters);
    }
}
BENCHMARK(BM_SimilarityMapClustersAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Points in ten loose groups at the Linux feature length.
std::vector<std::vector<float>> lloydPoints() {
    const std::size_t dim = FeatureBuilder().vectorLength();
    SeededGenerator random(7);
    std::vector<std::vector<float>> points;
    for (int i = 0; i < kFiles; ++i) {
        std::vector<float> v(dim);
        for (float& x : v) x = random.random(1.0f);
        // Each group stands out in one coordinate: point 13 belongs to group 3 and gets 6 added at
        // index 21. Group 9 uses index 63, so vectors need at least 64 values.
        v[static_cast<std::size_t>(i % 10) * 7] += 6;
        points.push_back(VectorMath::normalized(v));
    }
    return points;
}

// The squared distance: leaving out the root does not change which centre is nearest. Both vectors
// must have the same length, since only the first one's is read.
float naiveDistance(const std::vector<float>& a, const std::vector<float>& b) {
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// Lloyd's loop as written in a textbook: the same start, the same repair of
// empty clusters and the same stopping rule as KMeans::fit.
std::vector<int> naiveLloyd(const std::vector<std::vector<float>>& points, std::vector<std::vector<float>> centres,
                            int maxIterations) {
    // Needs at least one point, because the dimension is read from the first.
    const std::size_t n = points.size(), k = centres.size(), dim = points[0].size();
    // No cluster has the number -1, so the first pass marks every point as changed and cannot stop
    // the loop early.
    std::vector<int> assignments(n, -1);
    for (int iteration = 1;; ++iteration) {
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            int best = 0;
            float bestDistance = FLT_MAX;
            for (std::size_t c = 0; c < k; ++c) {
                const float d = naiveDistance(points[i], centres[c]);
                // The strict comparison gives a tie to the centre with the lower index, so the
                // result is repeatable.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<int>(c);
                }
            }
            if (best != assignments[i]) {
                assignments[i] = best;
                changed = true;
            }
        }
        std::vector<std::vector<std::size_t>> buckets(k);
        for (std::size_t i = 0; i < n; ++i) buckets[assignments[i]].push_back(i);
        for (std::size_t c = 0; c < k; ++c) {
            // An empty cluster has no mean, so it takes over the point farthest from its own
            // centre. Centres with a lower index already hold this pass's means, later ones still
            // the previous values. The buckets are not rebuilt, so the point still counts in its
            // old cluster's mean until the next pass.
            if (buckets[c].empty()) {
                std::size_t far = 0;
                // Below any squared distance, so a point is chosen even if all of them lie exactly
                // on their centres.
                float greatest = -1;
                for (std::size_t i = 0; i < n; ++i) {
                    const float d = naiveDistance(points[i], centres[assignments[i]]);
                    if (d > greatest) {
                        greatest = d;
                        far = i;
                    }
                }
                centres[c] = points[far];
                // The moved point is now at distance 0 from its centre, so a second empty cluster
                // in the same pass takes another point while any has a greater distance.
                assignments[far] = static_cast<int>(c);
                // Forces another pass, in which the points are assigned again with the new centre
                // in place.
                changed = true;
                continue;
            }
            std::vector<float> sum(dim, 0.0f);
            for (std::size_t i : buckets[c])
                for (std::size_t j = 0; j < dim; ++j) sum[j] += points[i][j];
            // The bucket cannot be empty here, so there is no division by zero.
            for (float& x : sum) x /= static_cast<float>(buckets[c].size());
            centres[c] = sum;
        }
        // Tested after the centres are updated, so at least one full pass runs even with a limit
        // of 0.
        if (!changed || iteration >= maxIterations) break;
    }
    return assignments;
}

void BM_KMeansFit(benchmark::State& state) {
    const auto points = lloydPoints();
    const KMeans kMeans;
    for (auto _ : state) {
        auto result = kMeans.fit(points, 10);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_KMeansFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NaiveLloyd(benchmark::State& state) {
    const auto points = lloydPoints();
    // Chosen once, outside the timing. naiveLloyd takes the centres by value, so each iteration
    // starts from the same ones. The comparison is fair only while the seed 42 here and the limit
    // 50 below agree with what a default KMeans uses.
    const auto centres = KMeans::initialCentres(points, 10, 42);
    for (auto _ : state) {
        auto assignments = naiveLloyd(points, centres, 50);
        benchmark::DoNotOptimize(assignments);
    }
}
BENCHMARK(BM_NaiveLloyd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
