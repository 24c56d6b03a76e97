/*
 * Checks the vector helpers against small results worked out by hand, along with their edge cases:
 * zero, empty and NaN input, and lengths that differ. Exact comparison is used where the expected
 * floats can be met exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "Map/VectorMath.h"

using namespace tesselwick;
using Vector = std::vector<float>;

TEST(VectorMathTest, Normalizes) {
    EXPECT_EQ(VectorMath::normalized(Vector{3, 4}), (Vector{0.6f, 0.8f}));
    EXPECT_EQ(VectorMath::normalized(Vector{0, 0, 0}), (Vector{0, 0, 0}));  // not NaN
    EXPECT_TRUE(VectorMath::normalized(Vector{}).empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN makes the norm NaN too; dividing by it would spread NaN to the 2, so the vector
    // comes back unscaled.
    const Vector withNaN = VectorMath::normalized(Vector{nan, 2});
    EXPECT_TRUE(std::isnan(withNaN[0]));
    EXPECT_EQ(withNaN[1], 2);  // left as it was
}

TEST(VectorMathTest, Arithmetic) {
    const Vector a{1, 2, 3};
    const Vector b{4, -2, 0.5f};
    EXPECT_FLOAT_EQ(VectorMath::dot(a, b), 1.5f);
    // The differences are -3, 4 and 2.5.
    EXPECT_FLOAT_EQ(VectorMath::squaredDistance(a, b), 9 + 16 + 6.25f);
    EXPECT_FLOAT_EQ(VectorMath::norm(Vector{2, 3, 6}), 7);
    EXPECT_EQ(VectorMath::add(a, b), (Vector{5, 0, 3.5f}));
    EXPECT_EQ(VectorMath::scaled(a, -2), (Vector{-2, -4, -6}));
}

TEST(VectorMathTest, Mean) {
    EXPECT_TRUE(VectorMath::mean(std::vector<Vector>{}).empty());
    EXPECT_EQ(VectorMath::mean(std::vector<Vector>{{1, -2}}), (Vector{1, -2}));
    // Both columns sum to 9 over three vectors.
    EXPECT_EQ(VectorMath::mean(std::vector<Vector>{{1, 2}, {3, 6}, {5, 1}}), (Vector{3, 3}));
}

// Unequal lengths are refused rather than cut to the shorter one, also inside a list given to
// mean.
TEST(VectorMathTest, UnequalLengthsThrow) {
    const Vector a{1, 2};
    const Vector b{1, 2, 3};
    EXPECT_THROW(VectorMath::dot(a, b), std::invalid_argument);
    EXPECT_THROW(VectorMath::squaredDistance(a, b), std::invalid_argument);
    EXPECT_THROW(VectorMath::add(a, b), std::invalid_argument);
    EXPECT_THROW(VectorMath::mean(std::vector<Vector>{a, b}), std::invalid_argument);
}
