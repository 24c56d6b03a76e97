#pragma once

#include <span>
#include <vector>

namespace tesselwick::VectorMath {

// Vectors of 32-bit floats. Combining two vectors of different lengths throws
// std::invalid_argument.

// `v` divided by its length; `v` itself when the squared length is not above 0
// (a zero vector, or one holding NaN).
std::vector<float> normalized(std::span<const float> v);
std::vector<float> scaled(std::span<const float> v, float s);
// Element-wise average; an empty list gives an empty vector.
std::vector<float> mean(std::span<const std::vector<float>> vectors);
std::vector<float> add(std::span<const float> a, std::span<const float> b);

// These allocate nothing.
float dot(std::span<const float> a, std::span<const float> b);
float squaredDistance(std::span<const float> a, std::span<const float> b);
float norm(std::span<const float> v);

}  // namespace tesselwick::VectorMath
