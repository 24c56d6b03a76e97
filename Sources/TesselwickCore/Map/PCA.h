#pragma once

#include <span>
#include <vector>

#include "Foundation/Point.h"

namespace tesselwick::PCA {

// Each vector projected on the first two principal components of the list,
// found by power iteration from a fixed start vector, so the same input always
// gives the same points, signs included. One vector, or vectors of length 0,
// project to (0, 0). Vectors of unequal lengths throw std::invalid_argument.
std::vector<Point> project2D(std::span<const std::vector<float>> vectors, int iterations);

// A unit direction of greatest spread of the centred rows (orthogonal to
// `avoid` when given); the prepared start vector when the data has no spread.
std::vector<float> component(std::span<const std::vector<float>> centred, std::size_t dim,
                             const std::vector<float>* avoid, int iterations);

}  // namespace tesselwick::PCA
