#pragma once

#include <span>
#include <vector>

namespace tesselwick {

// Vectors of one length stored row after row, so distance loops run over
// contiguous memory.
class PointMatrix {
public:
    PointMatrix(std::size_t rows, std::size_t columns) : columns_(columns), rows_(rows), values_(rows * columns) {}
    // Throws std::invalid_argument when the vectors' lengths differ.
    explicit PointMatrix(std::span<const std::vector<float>> vectors);

    std::size_t rows() const { return rows_; }
    std::size_t columns() const { return columns_; }
    const float* row(std::size_t i) const { return values_.data() + i * columns_; }
    float* row(std::size_t i) { return values_.data() + i * columns_; }
    void append(const float* row);
    std::vector<std::vector<float>> vectors() const;

    // Sum of squared differences, in eight interleaved partial sums (a fixed
    // order, so the result never depends on the caller).
    static float squaredDistance(const float* a, const float* b, std::size_t length);

private:
    std::size_t columns_;
    std::size_t rows_ = 0;
    std::vector<float> values_;
};

}  // namespace tesselwick
