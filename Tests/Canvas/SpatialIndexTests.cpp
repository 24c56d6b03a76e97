/*
 * Checks a spatial index that maps ids to frames and finds them by point or rectangle through a
 * grid of square cells. insert also moves an id that is already held, remove and removeAll must
 * leave no occupied cells behind, and query must report each match once. Frames that don't suit
 * the grid, being huge or not finite, are covered too. A randomized test compares the index with a
 * plain test of every frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "Canvas/SpatialIndex.h"

using namespace tesselwick;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::set<UUID> ids(std::initializer_list<UUID> list) { return std::set<UUID>(list); }

// The ids a query found, each of which must have been reported once.
std::set<UUID> found(const std::vector<UUID>& reported) {
    // An id taken from several cells without removing repeats would make the set smaller than the
    // list.
    std::set<UUID> result(reported.begin(), reported.end());
    EXPECT_EQ(result.size(), reported.size()) << "an id was reported twice";
    return result;
}

}  // namespace

TEST(SpatialIndex, CellsCoveredByAFrame) {
    struct Case {
        Rect frame;
        std::size_t cells;
    };
    // With cells of 512, the last frame runs from -1024 to 0 across and from -1 to 0 down. That is
    // columns -2, -1 and 0 in rows -1 and 0, so six cells.
    const Case cases[] = {
        {Rect(-10, -10, 20, 20), 4},   // cells (-1, -1) to (0, 0)
        {Rect(0, 0, 512, 10), 2},      // an edge on a boundary counts the cell beyond
        {Rect(0, 0, 511, 511), 1},
        {Rect(-512, 0, 0, 0), 1},      // an empty frame still takes its cell
        {Rect(100, 100, -200, 10), 2}, // negative width is standardized
        {Rect(-1024, -1, 1024, 1), 6},
    };
    for (const Case& c : cases) {
        SpatialIndex index(512);
        index.insert(UUID::random(), c.frame);
        EXPECT_EQ(index.occupiedCellCount(), c.cells) << c.frame.origin.x << "," << c.frame.origin.y;
    }
}

// Cell numbers must round down: -10 / 512 belongs to cell -1, whereas cutting off the fraction
// would give 0.
TEST(SpatialIndex, NegativeFramesAreFoundInNegativeCells) {
    SpatialIndex index(512);
    UUID a = UUID::random();
    index.insert(a, Rect(-10, -10, 20, 20));
    EXPECT_EQ(found(index.query(Point{-5, -5})), ids({a}));
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({a}));
    // This query ends at -500 and shares cell (-1, -1) with the frame, so the frame itself has to
    // be compared, not just the cell.
    EXPECT_EQ(found(index.query(Rect(-600, -600, 100, 100))), ids({}));
    EXPECT_EQ(found(index.query(Point{10, 0})), ids({}));
}

TEST(SpatialIndex, ReinsertAndMoveLeaveNoTrace) {
    SpatialIndex index(512);
    UUID a = UUID::random();
    index.insert(a, Rect(0, 0, 10, 10));
    index.insert(a, Rect(0, 0, 10, 10));
    EXPECT_EQ(index.count(), 1u);
    EXPECT_EQ(index.occupiedCellCount(), 1u);

    // Inserting a known id replaces its frame, and the old cell must go: one cell stays occupied,
    // not two.
    index.insert(a, Rect(5000, -5000, 10, 10));
    EXPECT_EQ(index.occupiedCellCount(), 1u);
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({}));
    EXPECT_EQ(found(index.query(Point{5005, -4995})), ids({a}));
    EXPECT_EQ(index.frame(a), Rect(5000, -5000, 10, 10));

    // Removing an id that was never inserted changes nothing.
    index.remove(UUID::random());
    EXPECT_EQ(index.count(), 1u);
    index.remove(a);
    EXPECT_EQ(index.count(), 0u);
    EXPECT_EQ(index.occupiedCellCount(), 0u);
    EXPECT_FALSE(index.frame(a));
}

TEST(SpatialIndex, PointQueryEdges) {
    SpatialIndex index(512);
    UUID a = UUID::random();
    // The frame ends at x = 300 and y = 314. Left and top edges belong to it, right and bottom
    // edges do not.
    index.insert(a, Rect(100, 100, 200, 214));
    EXPECT_EQ(found(index.query(Point{100, 100})), ids({a}));  // left and top edges
    EXPECT_EQ(found(index.query(Point{300, 200})), ids({}));   // right edge
    EXPECT_EQ(found(index.query(Point{200, 314})), ids({}));   // bottom edge
    EXPECT_EQ(found(index.query(Rect(300, 100, 10, 10))), ids({}));  // touching only
}

TEST(SpatialIndex, NonFiniteFramesAreHeldButNeverFound) {
    SpatialIndex index(512);
    UUID nan = UUID::random(), infinite = UUID::random(), normal = UUID::random();
    index.insert(nan, Rect(kNaN, 0, 10, 10));
    // The right edge would be -infinity plus infinity, which is NaN, so no cell range can be
    // worked out.
    index.insert(infinite, Rect(-kInfinity, -kInfinity, kInfinity, kInfinity));
    index.insert(normal, Rect(0, 0, 10, 10));
    EXPECT_EQ(index.count(), 3u);
    EXPECT_TRUE(std::isnan(index.frame(nan)->origin.x));
    EXPECT_EQ(index.occupiedCellCount(), 1u);
    // Both the cell walk and the pass over all frames.
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({normal}));
    EXPECT_EQ(found(index.query(Rect(-1e9, -1e9, 2e9, 2e9))), ids({normal}));

    // A frame that becomes finite must be findable again, so the move has to take the id out of
    // wherever it was held before.
    index.insert(nan, Rect(20, 20, 10, 10));
    EXPECT_EQ(found(index.query(Point{25, 25})), ids({nan}));
    index.remove(infinite);
    EXPECT_EQ(index.count(), 2u);
}

TEST(SpatialIndex, NonFiniteQueryFindsNothing) {
    SpatialIndex index(512);
    index.insert(UUID::random(), Rect(0, 0, 10, 10));
    // Comparisons with NaN are false, and an infinite width has no last cell, so such queries must
    // return at once with nothing.
    EXPECT_TRUE(index.query(Rect(kNaN, 0, 10, 10)).empty());
    EXPECT_TRUE(index.query(Rect(0, 0, kInfinity, 10)).empty());
    EXPECT_TRUE(index.query(Point{kNaN, kNaN}).empty());
}

TEST(SpatialIndex, HugeFramesAreKeptAsideAndStillFound) {
    SpatialIndex index(512);
    UUID wide = UUID::random(), far = UUID::random(), small = UUID::random();
    // 2e12 / 512 is about 3.9 billion columns, and as many rows; filing the id under each cell
    // would never finish. Only the small frame occupies a cell.
    index.insert(wide, Rect(-1e12, -1e12, 2e12, 2e12));  // billions of cells
    index.insert(far, Rect(1e25, 1e25, 1e20, 1e20));     // cell numbers beyond int64
    index.insert(small, Rect(0, 0, 10, 10));
    EXPECT_EQ(index.occupiedCellCount(), 1u);
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({wide, small}));
    // Doubles near 1e25 lie about 2e9 apart, so a width of 1e19 is not lost in rounding.
    EXPECT_EQ(found(index.query(Rect(1e25, 1e25, 1e19, 1e19))), ids({far}));
    EXPECT_EQ(found(index.query(Rect(-2e30, -2e30, 4e30, 4e30))), ids({wide, far, small}));
    index.remove(wide);
    index.remove(far);
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({small}));
    EXPECT_EQ(index.count(), 1u);
}

// Small and large query rectangles, over cells and over all frames, agree
// with testing every frame.
TEST(SpatialIndex, QueriesMatchBruteForce) {
    // The fixed seed gives the same frames and queries on every run with the same library; only
    // the ids differ.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(-5000, 5000), extent(0, 900);
    SpatialIndex index(512);
    std::vector<std::pair<UUID, Rect>> frames;
    for (int i = 0; i < 400; ++i) {
        Rect frame(position(random), position(random), extent(random), extent(random));
        UUID id = UUID::random();
        index.insert(id, frame);
        frames.emplace_back(id, frame);
    }
    for (int i = 0; i < 200; ++i) {  // move half of them
        // A reference into the list, so the brute force check below sees the moved frame as well.
        auto& [id, frame] = frames[i * 2];
        frame = Rect(position(random), position(random), extent(random), extent(random));
        index.insert(id, frame);
    }
    for (int i = 0; i < 300; ++i) {
        // The first 150 queries are at most 900 wide and touch few cells. The others reach 27000,
        // more than the whole spread of frames, which makes going through all frames the cheaper
        // way.
        double size = i < 150 ? extent(random) : extent(random) * 30;
        Rect query(position(random), position(random), size, size);
        std::set<UUID> expected;
        for (const auto& [id, frame] : frames)
            if (frame.intersects(query)) expected.insert(id);
        ASSERT_EQ(found(index.query(query)), expected) << i;
    }
}

// A size other than the 512 used elsewhere shows that clearing doesn't reset it.
TEST(SpatialIndex, RemoveAllKeepsCellSize) {
    SpatialIndex index(256);
    index.insert(UUID::random(), Rect(0, 0, 10, 10));
    index.removeAll();
    EXPECT_EQ(index.count(), 0u);
    EXPECT_EQ(index.occupiedCellCount(), 0u);
    EXPECT_EQ(index.cellSize(), 256);
    EXPECT_TRUE(index.query(Point{5, 5}).empty());
}
