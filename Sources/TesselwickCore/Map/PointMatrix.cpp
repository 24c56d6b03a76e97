/*
 * Packs equal-length vectors into one contiguous block, converts them back, and measures squared
 * distance between two raw rows. The first vector fixes the column count that later rows must
 * match.
 */
#include "Map/PointMatrix.h"

#include <stdexcept>

namespace tesselwick {

PointMatrix::PointMatrix(std::span<const std::vector<float>> vectors)
    : columns_(vectors.empty() ? 0 : vectors.front().size()), rows_(vectors.size()) {
    values_.reserve(vectors.size() * columns_);
    for (const std::vector<float>& v : vectors) {
        if (v.size() != columns_) throw std::invalid_argument("PointMatrix: vectors of different lengths");
        values_.insert(values_.end(), v.begin(), v.end());
    }
}

// Reads columns() floats, which must lie outside this matrix. Growing the storage can move it, so
// pointers obtained earlier from row() may no longer hold.
void PointMatrix::append(const float* row) {
    values_.insert(values_.end(), row, row + columns_);
    ++rows_;
}

std::vector<std::vector<float>> PointMatrix::vectors() const {
    std::vector<std::vector<float>> result;
    result.reserve(rows());
    for (std::size_t i = 0; i < rows(); ++i) result.emplace_back(row(i), row(i) + columns_);
    return result;
}

float PointMatrix::squaredDistance(const float* a, const float* b, std::size_t length) {
    float partial[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        for (std::size_t lane = 0; lane < 8; ++lane) {
            const float difference = a[i + lane] - b[i + lane];
            partial[lane] += difference * difference;
        }
    }
    // The tail continues in lanes from 0: with length 10, elements 8 and 9 go to lanes 0 and 1.
    for (std::size_t lane = 0; i < length; ++i, ++lane) {
        const float difference = a[i] - b[i];
        partial[lane] += difference * difference;
    }
    // Float addition is not associative, so another grouping could change the last bits.
    return ((partial[0] + partial[4]) + (partial[1] + partial[5])) + ((partial[2] + partial[6]) + (partial[3] + partial[7]));
}

}  // namespace tesselwick
