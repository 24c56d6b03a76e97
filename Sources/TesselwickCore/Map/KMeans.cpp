/*
 * Groups vectors by k-means and rates the groupings. fit seeds its centres, then alternates
 * between assigning points to their nearest centre and moving the centres to the means, until
 * nothing changes or the iteration limit is reached. chooseK runs fit for each candidate count and
 * compares the results by silhouette. Random numbers are drawn outside the parallel parts from
 * generators with a given seed, and parallel work writes to separate slots, so the number of
 * threads doesn't influence a result.
 */
#include "Map/KMeans.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "Map/PointMatrix.h"
#include "Map/SeededGenerator.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

namespace {

struct Nearest {
    // Index 0 stands when no distance is below FLT_MAX, as when all are NaN or infinite, so the
    // index is valid as long as there is a centre.
    int index = 0;
    float distance = FLT_MAX;
};

// The first centre with the smallest distance; a NaN distance never wins.
Nearest nearest(const float* point, const PointMatrix& centres) {
    Nearest best;
    for (std::size_t c = 0; c < centres.rows(); ++c) {
        const float distance = PointMatrix::squaredDistance(point, centres.row(c), centres.columns());
        if (distance < best.distance) best = {static_cast<int>(c), distance};
    }
    return best;
}

PointMatrix seedPlusPlus(const PointMatrix& points, int k, SeededGenerator& generator) {
    const std::size_t n = points.rows();
    const std::size_t dim = points.columns();
    PointMatrix centres(0, dim);
    // Needs at least one point. Each centre takes one draw from the generator, so adding or
    // reordering draws changes the outcome for every seed.
    centres.append(points.row(generator.next(n)));
    // Holds each point's squared distance to its nearest centre so far, so each round needs to
    // measure only the centre just added.
    std::vector<float> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = PointMatrix::squaredDistance(points.row(i), centres.row(0), dim);
    while (centres.rows() < static_cast<std::size_t>(k)) {
        float sum = 0;
        for (float value : d) sum += value;
        // Stays at the last point when rounding leaves r above 0 after every subtraction.
        std::size_t chosen = n - 1;
        // An overflowing sum can't be drawn from; it falls back to a uniform pick.
        if (sum > 0 && std::isfinite(sum)) {
            // Picks a point with a chance proportional to its distance. With d = 1, 0, 3 and r =
            // 2.5, the remainders are 1.5, 1.5 and -1.5, so the third point is taken.
            float r = generator.random(sum);
            for (std::size_t i = 0; i < n; ++i) {
                r -= d[i];
                if (r <= 0) {
                    chosen = i;
                    break;
                }
            }
        } else {
            // A sum of 0 also ends up here, as when every point coincides with a centre. The pick
            // then duplicates a centre, and the loop still reaches k rows.
            chosen = generator.next(n);
        }
        centres.append(points.row(chosen));
        const float* added = centres.row(centres.rows() - 1);
        for (std::size_t i = 0; i < n; ++i) d[i] = std::min(d[i], PointMatrix::squaredDistance(points.row(i), added, dim));
    }
    return centres;
}

// Nearest centre of every point, worked out in parallel blocks.
std::vector<int> nearestCentres(const PointMatrix& points, const PointMatrix& centres, unsigned threads) {
    const std::size_t n = points.rows();
    std::vector<int> result(n);
    constexpr std::size_t block = 64;
    // The count is rounded up: 130 points make 3 blocks, the last holding 2. Each block writes its
    // own range of result, so no lock is needed.
    concurrentPerform(
        (n + block - 1) / block,
        [&](std::size_t b) {
            const std::size_t end = std::min(n, (b + 1) * block);
            for (std::size_t i = b * block; i < end; ++i) result[i] = nearest(points.row(i), centres).index;
        },
        threads);
    return result;
}

// Moves every centre to the mean of its bucket; an empty cluster takes the
// point farthest from its own centre. Returns whether a repair happened.
bool updateCentres(const PointMatrix& points, PointMatrix& centres, std::vector<int>& assignments) {
    const std::size_t k = centres.rows();
    const std::size_t dim = points.columns();
    // Filled once, before any repair. A point taken by an empty cluster below therefore stays in
    // its old bucket for this pass, and the next assignment round in fit works from the moved
    // centres.
    std::vector<std::vector<std::size_t>> buckets(k);
    for (std::size_t i = 0; i < assignments.size(); ++i) buckets[assignments[i]].push_back(i);
    bool repaired = false;
    std::vector<float> sum(dim);
    for (std::size_t c = 0; c < k; ++c) {
        float* centre = centres.row(c);
        if (!buckets[c].empty()) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (std::size_t i : buckets[c]) {
                const float* point = points.row(i);
                for (std::size_t j = 0; j < dim; ++j) sum[j] += point[j];
            }
            const float count = static_cast<float>(buckets[c].size());
            for (std::size_t j = 0; j < dim; ++j) centre[j] = sum[j] / count;
            continue;
        }
        std::size_t farthest = 0;
        // Starting below 0 lets a distance of 0 be accepted; equal distances keep the lowest
        // index.
        float greatest = -1;
        // Centres with lower indexes have already been moved at this point and those with higher
        // ones haven't, so the order of the outer loop affects which point is found.
        for (std::size_t i = 0; i < points.rows(); ++i) {
            const float distance = PointMatrix::squaredDistance(points.row(i), centres.row(assignments[i]), dim);
            if (distance > greatest) {
                greatest = distance;
                farthest = i;
            }
        }
        std::copy_n(points.row(farthest), dim, centre);
        // Recorded at once, so that a second empty cluster sees this point at distance 0 from its
        // centre and prefers any point that lies farther from its own.
        assignments[farthest] = static_cast<int>(c);
        repaired = true;
    }
    return repaired;
}

}  // namespace

KMeans::Result KMeans::fit(std::span<const std::vector<float>> input, int k) const {
    if (input.empty()) return {};
    const PointMatrix points(input);
    // Held between 1 and the number of points: asking for 10 clusters of 4 points gives 4.
    const int effectiveK = k < 1 ? 1 : static_cast<int>(std::min<std::size_t>(k, points.rows()));
    SeededGenerator generator(seed);
    PointMatrix centres = seedPlusPlus(points, effectiveK, generator);
    // No centre has index -1, so the first iteration always counts as a change.
    std::vector<int> assignments(points.rows(), -1);
    for (int iteration = 1;; ++iteration) {
        const std::vector<int> nearestNow = nearestCentres(points, centres, threads);
        // Compared before updateCentres, which may rewrite assignments during a repair; a repair
        // is reported separately and counts as a change.
        bool changed = nearestNow != assignments;
        assignments = nearestNow;
        if (updateCentres(points, centres, assignments)) changed = true;
        // Tested after the centres have moved, so the centroids and the inertia belong to the
        // assignments returned. At least one iteration runs, even with a limit below 1.
        if (!changed || iteration >= maxIterations) break;
    }
    Result result;
    result.assignments = std::move(assignments);
    for (std::size_t i = 0; i < points.rows(); ++i)
        result.inertia +=
            PointMatrix::squaredDistance(points.row(i), centres.row(result.assignments[i]), points.columns());
    result.centroids = centres.vectors();
    return result;
}

std::vector<std::vector<float>> KMeans::initialCentres(std::span<const std::vector<float>> points, int k,
                                                       std::uint64_t seed) {
    if (points.empty()) return {};
    SeededGenerator generator(seed);
    // For the same seed and a k between 1 and the number of points, these are the centres fit
    // starts from. Unlike there, k isn't clamped, so the caller must pass at least 1.
    return seedPlusPlus(PointMatrix(points), k, generator).vectors();
}

float KMeans::silhouette(std::span<const std::vector<float>> input, std::span<const int> assignments,
                         unsigned threads) {
    const std::size_t n = input.size();
    if (assignments.size() != n) throw std::invalid_argument("KMeans: one assignment per point");
    // Derived from the highest index in use, so unused indexes below it count as empty clusters
    // and are skipped later.
    const int clusterCount = assignments.empty() ? 1 : *std::max_element(assignments.begin(), assignments.end()) + 1;
    if (n < 3 || clusterCount < 2) return 0;
    if (*std::min_element(assignments.begin(), assignments.end()) < 0)
        throw std::invalid_argument("KMeans: negative assignment");
    const PointMatrix points(input);
    std::vector<float> contributions(n, 0.0f);
    concurrentPerform(
        n,
        [&](std::size_t i) {
            std::vector<float> sums(clusterCount, 0.0f);
            std::vector<int> counts(clusterCount, 0);
            for (std::size_t j = 0; j < n; ++j) {
                if (j == i) continue;
                sums[assignments[j]] +=
                    std::sqrt(PointMatrix::squaredDistance(points.row(i), points.row(j), points.columns()));
                ++counts[assignments[j]];
            }
            const int own = assignments[i];
            // A point alone in its cluster has no distance to compare and keeps a contribution of
            // 0.
            if (counts[own] == 0) return;
            const float a = sums[own] / static_cast<float>(counts[own]);
            float b = FLT_MAX;
            bool hasOther = false;
            for (int c = 0; c < clusterCount; ++c) {
                if (c == own || counts[c] == 0) continue;
                b = std::min(b, sums[c] / static_cast<float>(counts[c]));
                hasOther = true;
            }
            if (!hasOther) return;
            // Here a is the mean distance within the point's cluster and b the smallest mean
            // distance to another. With a = 1 and b = 4 the point adds 0.75, with the values
            // swapped -0.75. The floor of 1e-9 avoids 0 / 0 when the points coincide.
            contributions[i] = (b - a) / std::max(std::max(a, b), 1e-9f);
        },
        threads);
    // Added up in index order after the parallel part, because a float sum depends on its order.
    float total = 0;
    for (float contribution : contributions) total += contribution;
    return total / static_cast<float>(n);
}

int KMeans::chooseK(std::span<const std::vector<float>> points, Range range, std::size_t sampleSize) const {
    const std::size_t n = points.size();
    // Asks for three points per cluster on average, so 20 points allow at most 6 clusters.
    const int cap = n < 3 ? 1 : static_cast<int>(std::min<std::size_t>(n / 3, INT32_MAX));
    const int upper = std::min(range.upper, cap);
    const int lower = std::min(range.lower, upper);
    // With no span left to search, the upper end is the answer: a range of 5 to 10 with 9 points
    // gives 3.
    if (range.lower >= upper) return std::max(1, upper);

    // Copied because shuffling reorders it. Every candidate is fitted to this same sample, which
    // keeps their scores comparable.
    std::vector<std::vector<float>> sample(points.begin(), points.end());
    if (sampleSize < n) {
        SeededGenerator shuffler(seed + 7);
        shuffler.shuffle(sample);
        sample.resize(sampleSize);
    }
    int bestK = lower;
    float bestScore = -FLT_MAX;
    for (int k = lower; k <= upper; ++k) {
        const Result result = fit(sample, k);
        // The charge of 0.004 per cluster favours fewer of them: 10 clusters must beat the
        // silhouette of 5 by more than 0.02.
        const float score = silhouette(sample, result.assignments, threads) - 0.004f * static_cast<float>(k);
        // A tie keeps the smaller k, and a NaN score never wins, so lower remains if no score is
        // usable.
        if (score > bestScore) {
            bestScore = score;
            bestK = k;
        }
    }
    return bestK;
}

}  // namespace tesselwick
