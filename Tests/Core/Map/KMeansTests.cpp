#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "Map/KMeans.h"
#include "Map/SeededGenerator.h"

using namespace tesselwick;
using Vectors = std::vector<std::vector<float>>;

namespace {

// Blobs of points around well separated centres, in a fixed pseudo-random order.
Vectors blobs(int perBlob, int blobCount, std::size_t dim, std::uint64_t seed = 1) {
    SeededGenerator generator(seed);
    Vectors points;
    for (int i = 0; i < perBlob * blobCount; ++i) {
        std::vector<float> point(dim);
        const int blob = i % blobCount;
        for (std::size_t j = 0; j < dim; ++j)
            point[j] = (j == static_cast<std::size_t>(blob) % dim ? 10.0f * (1 + blob) : 0.0f) + generator.random(1.0f);
        points.push_back(point);
    }
    return points;
}

}  // namespace

TEST(KMeansTest, FitEdgeCounts) {
    const KMeans kMeans;
    const KMeans::Result empty = kMeans.fit({}, 3);
    EXPECT_TRUE(empty.assignments.empty());
    EXPECT_TRUE(empty.centroids.empty());
    EXPECT_EQ(empty.inertia, 0);

    const Vectors points{{0, 0}, {10, 0}, {0, 10}};
    EXPECT_EQ(kMeans.fit(points, 0).centroids.size(), 1u);  // k below 1 acts as 1
    EXPECT_EQ(kMeans.fit(points, -4).centroids.size(), 1u);
    const KMeans::Result cut = kMeans.fit(points, 9);  // cut to the number of points
    EXPECT_EQ(cut.centroids.size(), 3u);
    EXPECT_EQ(cut.inertia, 0);
}

TEST(KMeansTest, IdenticalPointsRepairEmptyClustersEveryPass) {
    const Vectors points(5, std::vector<float>{1, 2});
    for (int iterations : {1, 7, 50}) {
        const KMeans::Result result = KMeans{iterations, 42}.fit(points, 3);
        EXPECT_EQ(result.assignments, (std::vector<int>{2, 0, 0, 0, 0})) << iterations;
        EXPECT_EQ(result.centroids, Vectors(3, std::vector<float>{1, 2}));
        EXPECT_EQ(result.inertia, 0);
    }
}

TEST(KMeansTest, SeparatesBlobsAndIsReproducibleAcrossThreadCounts) {
    const Vectors points = blobs(40, 4, 16);
    const KMeans::Result reference = KMeans{50, 42, 1}.fit(points, 4);
    // Points of one blob share a cluster, different blobs different ones.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < points.size(); ++j)
            EXPECT_EQ(reference.assignments[i] == reference.assignments[j], i % 4 == j % 4);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        EXPECT_EQ(KMeans(50, 42, threads).fit(points, 4), reference) << threads;
        EXPECT_EQ(KMeans(50, 42, threads).chooseK(points, {2, 8}, 400), 4) << threads;
    }
    EXPECT_EQ(KMeans(50, 42, 1).fit(points, 4), reference);
}

TEST(KMeansTest, InertiaIsTheSumOfSquaredDistances) {
    const Vectors points{{0, 0}, {2, 0}, {10, 10}, {10, 12}};
    const KMeans::Result result = KMeans{}.fit(points, 2);
    EXPECT_EQ(result.assignments[0], result.assignments[1]);
    EXPECT_NE(result.assignments[0], result.assignments[2]);
    EXPECT_FLOAT_EQ(result.inertia, 1 + 1 + 1 + 1);
}

TEST(KMeansTest, UnequalLengthsThrow) {
    EXPECT_THROW(KMeans{}.fit(Vectors{{1, 2}, {1}}, 2), std::invalid_argument);
}

TEST(KMeansTest, Silhouette) {
    EXPECT_EQ(KMeans::silhouette(Vectors{{0}, {1}}, std::vector<int>{0, 1}), 0);  // two points
    EXPECT_EQ(KMeans::silhouette(Vectors{{0}, {1}, {5}}, std::vector<int>{0, 0, 0}), 0);  // one cluster
    // Two tight pairs far apart: a = 1; b = 10.5 for the outer points, 9.5 for the inner.
    const Vectors pairs{{0}, {1}, {10}, {11}};
    EXPECT_NEAR(KMeans::silhouette(pairs, std::vector<int>{0, 0, 1, 1}), (9.5f / 10.5f + 8.5f / 9.5f) / 2, 1e-6);
    // A point alone in its cluster contributes 0 but counts in the divisor.
    const Vectors withLoner{{0}, {1}, {100}};
    const float lonely = KMeans::silhouette(withLoner, std::vector<int>{0, 0, 1});
    EXPECT_NEAR(lonely, (99.0f / 100 + 98.0f / 99) / 3, 1e-5);
    EXPECT_THROW(KMeans::silhouette(pairs, std::vector<int>{0, 1}), std::invalid_argument);
}

TEST(KMeansTest, ChooseKWithoutClustering) {
    struct Case {
        std::size_t points;
        KMeans::Range range;
        int expected;
    };
    for (const Case& c : {Case{0, {2, 5}, 1}, Case{2, {2, 5}, 1}, Case{5, {2, 9}, 1}, Case{6, {2, 3}, 2},
                          Case{9, {3, 9}, 3}}) {
        const Vectors points = blobs(static_cast<int>(c.points), 1, 2);
        EXPECT_EQ(KMeans{}.chooseK(points, c.range, 400), c.expected) << c.points;
    }
}

TEST(KMeansTest, ChooseKSamplesOnlyAboveTheSampleSize) {
    // With the sample as large as the input the choice equals the choice on the
    // input itself; below it, a shuffled sample decides (and may differ).
    const Vectors points = blobs(30, 3, 8);
    const KMeans kMeans;
    EXPECT_EQ(kMeans.chooseK(points, {2, 6}, points.size()), 3);
    EXPECT_EQ(kMeans.chooseK(points, {2, 6}, points.size() + 10), 3);
    EXPECT_EQ(kMeans.chooseK(points, {2, 6}, 60), 3);
}
