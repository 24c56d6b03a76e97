/*
 * Checks the projection of float vectors to 2D points on inputs whose geometry is known in
 * advance: degenerate sets, a straight line and a flat grid. The direct check of a component uses
 * data without variance, where the start vector comes back merely normalised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Map/PCA.h"

using namespace tesselwick;
using Vectors = std::vector<std::vector<float>>;

TEST(PCATest, DegenerateInputsProjectToTheOrigin) {
    EXPECT_TRUE(PCA::project2D({}, 60).empty());
    // One vector, four equal vectors and three vectors of length zero: none has any spread, yet
    // each input still gets its own point.
    for (const Vectors& vectors : {Vectors{{3, 4, 5}}, Vectors(4, {1, 2, 3}), Vectors(3, std::vector<float>{})}) {
        const std::vector<Point> points = PCA::project2D(vectors, 60);
        ASSERT_EQ(points.size(), vectors.size());
        for (const Point& p : points) EXPECT_EQ(p, Point{});
    }
}

TEST(PCATest, PointsOnALineSpreadAlongX) {
    Vectors vectors;
    for (int i = 0; i < 6; ++i) vectors.push_back({1.0f + i, 2.0f * i, -0.5f * i});
    const std::vector<Point> points = PCA::project2D(vectors, 60);
    // Neighbours differ by (1, 2, -0.5), so they lie sqrt(5.25), about 2.29, apart.
    const double step = std::sqrt(1 + 4 + 0.25);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Distances are taken from the first point and without sign, as the line may run either
        // way along x.
        EXPECT_NEAR(std::abs(points[i].x - points[0].x), step * i, 1e-4);
        EXPECT_NEAR(points[i].y, 0, 1e-4);
    }
    EXPECT_EQ(PCA::project2D(vectors, 60), points);  // signs included
}

TEST(PCATest, SecondComponentIsOrthogonalAndCarriesTheLesserSpread) {
    Vectors vectors;
    for (int i = -3; i <= 3; ++i)
        for (int j = -1; j <= 1; ++j) vectors.push_back({10.0f * i, 1.0f * j, 0});
    const std::vector<Point> points = PCA::project2D(vectors, 60);
    double spreadX = 0, spreadY = 0;
    for (const Point& p : points) {
        spreadX += p.x * p.x;
        spreadY += p.y * p.y;
    }
    // Before projection the squares sum to 8400 along the first axis and 14 along the second, a
    // ratio of 600.
    EXPECT_GT(spreadX, 50 * spreadY);
    EXPECT_GT(spreadY, 0);
}

TEST(PCATest, ComponentOfZeroDataIsTheStartVector) {
    const Vectors zeros(3, std::vector<float>(4, 0.0f));
    const std::vector<float> c = PCA::component(zeros, 4, nullptr, 10);
    // Start vector 1, 63, 28, 90 normalised.
    const float length = std::sqrt(1.0f + 63 * 63 + 28 * 28 + 90 * 90);
    EXPECT_FLOAT_EQ(c[0], 1 / length);
    EXPECT_FLOAT_EQ(c[3], 90 / length);
}
