#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tesselwick {

// Seeded k-means: k-means++ seeding, Lloyd iterations with a fixed repair of
// empty clusters, the silhouette score and a choice of k by silhouette. The
// same points, k and seed give the same result whatever the thread count.
// Points of unequal lengths throw std::invalid_argument.
struct KMeans {
    struct Result {
        std::vector<int> assignments;               // cluster of each point, in input order
        std::vector<std::vector<float>> centroids;  // one centre per cluster
        float inertia = 0;                          // sum of squared distances to the centres

        friend bool operator==(const Result&, const Result&) = default;
    };

    // Candidate cluster counts, both ends included.
    struct Range {
        int lower = 2;
        int upper = 2;
        friend bool operator==(const Range&, const Range&) = default;
    };

    int maxIterations = 50;  // at least 1
    std::uint64_t seed = 42;
    unsigned threads = 0;    // for the distance passes; 0: one per core

    Result fit(std::span<const std::vector<float>> points, int k) const;
    int chooseK(std::span<const std::vector<float>> points, Range range, std::size_t sampleSize) const;
    // The k-means++ centres `fit` starts from (k already cut to 1 … n).
    static std::vector<std::vector<float>> initialCentres(std::span<const std::vector<float>> points, int k,
                                                          std::uint64_t seed);
    static float silhouette(std::span<const std::vector<float>> points, std::span<const int> assignments,
                            unsigned threads = 0);
};

}  // namespace tesselwick
