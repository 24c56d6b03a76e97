/*
 * Does basic arithmetic on float vectors, reading them through spans and returning new vectors or
 * single numbers. Where two vectors meet, their lengths are compared before any element is read,
 * so a mismatch throws instead of running past the shorter one. Sums run in element order in
 * 32-bit floats, so reordering them can change the last bits of a result.
 */
#include "Map/VectorMath.h"

#include <cmath>
#include <stdexcept>

namespace tesselwick::VectorMath {

namespace {

void requireSameLength(std::span<const float> a, std::span<const float> b) {
    if (a.size() != b.size()) throw std::invalid_argument("VectorMath: vectors of different lengths");
}

}  // namespace

std::vector<float> normalized(std::span<const float> v) {
    const float squaredLength = dot(v, v);
    // Dividing a zero vector by its length would fill it with NaN. A usable one such as [3, 4] has
    // squared length 25 and becomes [0.6, 0.8].
    if (!(squaredLength > 0)) return {v.begin(), v.end()};
    const float length = std::sqrt(squaredLength);
    std::vector<float> result(v.begin(), v.end());
    for (float& x : result) x /= length;
    return result;
}

std::vector<float> scaled(std::span<const float> v, float s) {
    std::vector<float> result(v.begin(), v.end());
    for (float& x : result) x *= s;
    return result;
}

std::vector<float> mean(std::span<const std::vector<float>> vectors) {
    if (vectors.empty()) return {};
    // The first vector sets the length the others must match; [1, 2] and [3, 6] average to [2, 4].
    std::vector<float> sum(vectors.front().size(), 0.0f);
    for (const auto& v : vectors) {
        requireSameLength(sum, v);
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += v[i];
    }
    const float count = static_cast<float>(vectors.size());
    for (float& x : sum) x /= count;
    return sum;
}

std::vector<float> add(std::span<const float> a, std::span<const float> b) {
    requireSameLength(a, b);
    std::vector<float> result(a.begin(), a.end());
    for (std::size_t i = 0; i < result.size(); ++i) result[i] += b[i];
    return result;
}

float dot(std::span<const float> a, std::span<const float> b) {
    requireSameLength(a, b);
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

float squaredDistance(std::span<const float> a, std::span<const float> b) {
    requireSameLength(a, b);
    // No root is taken: [0, 0] and [3, 4] give 25, not 5, which ranks distances the same way.
    float sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float difference = a[i] - b[i];
        sum += difference * difference;
    }
    return sum;
}

float norm(std::span<const float> v) { return std::sqrt(dot(v, v)); }

}  // namespace tesselwick::VectorMath
