/*
 * Projects vectors onto two directions of greatest spread. The vectors are centred on their mean,
 * the first direction is found by power iteration, and the second by the same iteration with the
 * first one removed at every round. The dot products of a centred row with the two directions are
 * its coordinates.
 */
#include "Map/PCA.h"

#include <cmath>

#include "Map/VectorMath.h"

namespace tesselwick::PCA {

namespace {

// Subtracting the projection leaves v orthogonal to the direction only when that direction has
// unit length.
void removeDirection(std::vector<float>& v, const std::vector<float>& direction) {
    const float along = VectorMath::dot(v, direction);
    for (std::size_t j = 0; j < v.size(); ++j) v[j] -= along * direction[j];
}

}  // namespace

std::vector<float> component(std::span<const std::vector<float>> centred, std::size_t dim,
                             const std::vector<float>* avoid, int iterations) {
    std::vector<float> v(dim);
    // Gives a fixed start of values from 1 to 97, beginning 1, 63, 28, so no random source is
    // needed.
    for (std::size_t j = 0; j < dim; ++j) v[j] = static_cast<float>((7919 * j) % 97 + 1);
    v = VectorMath::normalized(v);
    if (avoid) removeDirection(v, *avoid);
    for (int iteration = 0; iteration < iterations; ++iteration) {
        std::vector<float> w(dim, 0.0f);
        // Multiplies v by the covariance, up to scale, as a sum over rows, so the dim × dim matrix
        // is never built.
        for (const std::vector<float>& row : centred) {
            const float s = VectorMath::dot(row, v);
            if (s == 0) continue;
            for (std::size_t j = 0; j < dim; ++j) w[j] += s * row[j];
        }
        // Rounding lets the first direction creep back in and grow with each round, so it is
        // removed every time.
        if (avoid) removeDirection(w, *avoid);
        if (VectorMath::dot(w, w) > 0) {
            const float length = VectorMath::norm(w);
            for (float& x : w) x /= length;
        }
        if (VectorMath::dot(w, w) == 0) break;
        v = std::move(w);
    }
    return v;
}

std::vector<Point> project2D(std::span<const std::vector<float>> vectors, int iterations) {
    if (vectors.empty()) return {};
    const std::size_t dim = vectors.front().size();
    if (vectors.size() == 1 || dim == 0) return std::vector<Point>(vectors.size());
    const std::vector<float> m = VectorMath::mean(vectors);
    std::vector<std::vector<float>> centred;
    centred.reserve(vectors.size());
    for (const std::vector<float>& v : vectors) {
        std::vector<float> difference(dim);
        for (std::size_t j = 0; j < dim; ++j) difference[j] = v[j] - m[j];
        centred.push_back(std::move(difference));
    }
    const std::vector<float> c1 = component(centred, dim, nullptr, iterations);
    const std::vector<float> c2 = component(centred, dim, &c1, iterations);
    std::vector<Point> points;
    points.reserve(centred.size());
    for (const std::vector<float>& row : centred)
        points.push_back({static_cast<double>(VectorMath::dot(row, c1)), static_cast<double>(VectorMath::dot(row, c2))});
    return points;
}

}  // namespace tesselwick::PCA
