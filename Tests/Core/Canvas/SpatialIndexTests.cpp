/*
 * Tests a grid index that keeps a rectangle for each id and answers point and rectangle queries.
 * Most tests fix single rules with hand-made frames: which cells a frame takes, which of its edges
 * belong to it, and what becomes of non-finite and huge frames. Two tests draw random frames and
 * compare the queries with a plain pass over a list of the same frames, so each edit has to reach
 * both the index and that list. Results that name ids are compared through found(), which ignores
 * their order but fails on duplicates.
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
    // A frame spanning several cells can be met once per cell, and the set would silently swallow
    // such repeats, so its size is compared with the raw list.
    std::set<UUID> result(reported.begin(), reported.end());
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(result.size(), reported.size()) << "an id was reported twice";
    return result;
}

}  // namespace

TEST(SpatialIndex, CellsCoveredByAFrame) {
    struct Case {
        Rect frame;
        std::size_t cells;
    };
    // Cell numbers round down, so with cells of 512 the last frame spans columns -2, -1 and 0 (x
    // from -1024 to 0) and rows -1 and 0, which makes 3 * 2 = 6.
    const Case cases[] = {
        {Rect(-10, -10, 20, 20), 4},   // cells (-1, -1) to (0, 0)
        {Rect(0, 0, 512, 10), 2},      // an edge on a boundary counts the cell beyond
        {Rect(0, 0, 511, 511), 1},
        {Rect(-512, 0, 0, 0), 1},      // an empty frame still takes its cell
        {Rect(100, 100, -200, 10), 2}, // negative width is standardized
        {Rect(-1024, -1, 1024, 1), 6},
    };
    for (const Case& c : cases) {
        // A new index for each case, so the count belongs to that one frame.
        SpatialIndex index(512);
        index.insert(UUID::random(), c.frame);
        EXPECT_EQ(index.occupiedCellCount(), c.cells) << c.frame.origin.x << "," << c.frame.origin.y;
    }
}

TEST(SpatialIndex, NegativeFramesAreFoundInNegativeCells) {
    SpatialIndex index(512);
    UUID a = UUID::random();
    index.insert(a, Rect(-10, -10, 20, 20));
    EXPECT_EQ(found(index.query(Point{-5, -5})), ids({a}));
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({a}));
    // This query runs from -600 to -500 on both axes and so shares cell (-1, -1) with the frame
    // without meeting it. Sharing a cell is not enough to be found; the frames themselves have to
    // intersect.
    EXPECT_EQ(found(index.query(Rect(-600, -600, 100, 100))), ids({}));
    // The frame ends at x = 10 and its right edge is not part of it, though the point lies in a
    // cell the frame takes.
    EXPECT_EQ(found(index.query(Point{10, 0})), ids({}));
}

TEST(SpatialIndex, ReinsertAndMoveLeaveNoTrace) {
    SpatialIndex index(512);
    UUID a = UUID::random();
    index.insert(a, Rect(0, 0, 10, 10));
    // Inserting an id that is already held replaces its frame, so neither the count nor the cells
    // grow.
    index.insert(a, Rect(0, 0, 10, 10));
    EXPECT_EQ(index.count(), 1u);
    EXPECT_EQ(index.occupiedCellCount(), 1u);

    index.insert(a, Rect(5000, -5000, 10, 10));
    // The move goes from cell (0, 0) to cell (9, -10), since 5000 / 512 is about 9.8 and -5000 /
    // 512 about -9.8. A count of 2 would mean the old cell was left behind empty.
    EXPECT_EQ(index.occupiedCellCount(), 1u);
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({}));
    EXPECT_EQ(found(index.query(Point{5005, -4995})), ids({a}));
    EXPECT_EQ(index.frame(a), Rect(5000, -5000, 10, 10));

    // Removing an id that is not held changes nothing.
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
    // The frame covers x from 100 up to but not including 300, and y from 100 up to but not
    // including 314.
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
    // The right edge would be -infinity + infinity, which is NaN, so this frame has no usable
    // extent even though its fields read like the whole plane.
    index.insert(infinite, Rect(-kInfinity, -kInfinity, kInfinity, kInfinity));
    index.insert(normal, Rect(0, 0, 10, 10));
    EXPECT_EQ(index.count(), 3u);
    // The frame is handed back as it was given. It takes isnan to see that, because NaN compares
    // unequal to itself.
    EXPECT_TRUE(std::isnan(index.frame(nan)->origin.x));
    EXPECT_EQ(index.occupiedCellCount(), 1u);
    // Both the cell walk and the pass over all frames.
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({normal}));
    EXPECT_EQ(found(index.query(Rect(-1e9, -1e9, 2e9, 2e9))), ids({normal}));

    // A finite frame given to an id held with a non-finite one makes that id findable from then
    // on.
    index.insert(nan, Rect(20, 20, 10, 10));
    EXPECT_EQ(found(index.query(Point{25, 25})), ids({nan}));
    index.remove(infinite);
    EXPECT_EQ(index.count(), 2u);
}

TEST(SpatialIndex, NonFiniteQueryFindsNothing) {
    SpatialIndex index(512);
    index.insert(UUID::random(), Rect(0, 0, 10, 10));
    EXPECT_TRUE(index.query(Rect(kNaN, 0, 10, 10)).empty());
    EXPECT_TRUE(index.query(Rect(0, 0, kInfinity, 10)).empty());
    EXPECT_TRUE(index.query(Point{kNaN, kNaN}).empty());
}

TEST(SpatialIndex, HugeFramesAreKeptAsideAndStillFound) {
    SpatialIndex index(512);
    UUID wide = UUID::random(), far = UUID::random(), small = UUID::random();
    index.insert(wide, Rect(-1e12, -1e12, 2e12, 2e12));  // billions of cells
    index.insert(far, Rect(1e25, 1e25, 1e20, 1e20));     // cell numbers beyond int64
    index.insert(small, Rect(0, 0, 10, 10));
    // Only the small frame takes a cell; the two huge ones count as held but add nothing here.
    EXPECT_EQ(index.occupiedCellCount(), 1u);
    EXPECT_EQ(found(index.query(Point{5, 5})), ids({wide, small}));
    // The wide frame ends at 1e12, far short of this query, so only the far one may be found.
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
    // The fixed seed makes a failing run repeat with the same frames, though the ids differ.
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
        // The binding refers to the list's own entry, so the assignment below updates the list
        // that the expected results are computed from.
        auto& [id, frame] = frames[i * 2];
        frame = Rect(position(random), position(random), extent(random), extent(random));
        index.insert(id, frame);
    }
    for (int i = 0; i < 300; ++i) {
        // The first 150 queries are at most 900 wide, about two cells; the rest reach up to 27000,
        // wider than the whole area the frames lie in.
        double size = i < 150 ? extent(random) : extent(random) * 30;
        Rect query(position(random), position(random), size, size);
        std::set<UUID> expected;
        for (const auto& [id, frame] : frames)
            if (frame.intersects(query)) expected.insert(id);
        ASSERT_EQ(found(index.query(query)), expected) << i;
    }
}

namespace {

// Looks at the edges and not the fields, because finite fields can still overflow when added: an
// origin of 1e308 and a width of 1e308 give an infinite right edge.
bool hasFiniteEdges(const Rect& rect) {
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.maxX()) &&
           std::isfinite(rect.maxY());
}

// Rectangles of every kind a board can hold or a view can ask for, drawn from
// one seed: cards on both sides of the origin, frames on cell boundaries and
// across many cells, frames too big for cells or beyond the cell numbers,
// frames without area or with negative size, and non-finite ones.
class RectMaker {
public:
    explicit RectMaker(unsigned seed) : random_(seed) {}

    Rect next() {
        // Ten kinds are equally likely; the value 9 falls through to the non-finite kind in the
        // default branch.
        switch (uniform(0, 9)) {
            case 0: return Rect(between(-20000, 20000), between(-20000, 20000), between(0, 600), between(0, 600));
            case 1: return Rect(between(-3000, 3000), between(-3000, 3000), between(0, 200), between(0, 200));
            // Origins and sizes are multiples of 512, the cell size of the index under test, so
            // each edge lies on a boundary, where the cell beyond counts too. The width can also
            // be 0.
            case 2: return Rect(512.0 * uniform(-20, 20), 512.0 * uniform(-20, 20), 512.0 * uniform(0, 3), 512);
            case 3: return Rect(between(-40000, 40000), between(-40000, 40000), between(0, 30000), between(0, 30000));
            case 4: return Rect(between(-1e12, 0), between(-1e12, 0), between(1e6, 2e12), between(1e6, 2e12));
            case 5: return Rect(between(-1e25, 1e25), between(-1e25, 1e25), between(0, 1e25), between(0, 1e25));
            // Both sizes are negative, so the origin is the corner with the larger coordinates.
            case 6: return Rect(between(-5000, 5000), between(-5000, 5000), -between(0, 900), between(-900, 0));
            case 7: return Rect(between(-5000, 5000), between(-5000, 5000), 0, between(0, 900));
            case 8: return Rect(between(-1e308, 1e308), between(-1e3, 1e3), 1e308, 10);  // edges overflow
            default: {
                // Spoils one field chosen at random and leaves the other three finite.
                const double odd[] = {kNaN, kInfinity, -kInfinity};
                Rect rect(between(-5000, 5000), between(-5000, 5000), between(0, 900), between(0, 900));
                double* fields[] = {&rect.origin.x, &rect.origin.y, &rect.size.width, &rect.size.height};
                *fields[uniform(0, 3)] = odd[uniform(0, 2)];
                return rect;
            }
        }
    }

    Point point() { return {between(-40000, 40000), between(-40000, 40000)}; }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    std::mt19937 random_;
};

// What testing every stored frame finds.
std::set<UUID> bruteForce(const std::vector<std::pair<UUID, Rect>>& stored, const Rect& query) {
    std::set<UUID> result;
    // Follows the index's own rule that a non-finite query finds nothing. Otherwise
    // Rect::intersects decides, so for empty or negative frames the index has to agree with it.
    if (!hasFiniteEdges(query)) return result;
    for (const auto& [id, frame] : stored)
        if (hasFiniteEdges(frame) && frame.intersects(query)) result.insert(id);
    return result;
}

// Compares index and list for 150 rectangles and 150 points. `stored` must not be empty, since its
// size is used as a divisor. A failed ASSERT leaves only this function, and the calling test goes
// on; `phase` tells which stage failed.
void expectMatchesBruteForce(const SpatialIndex& index, const std::vector<std::pair<UUID, Rect>>& stored,
                             RectMaker& maker, const char* phase) {
    ASSERT_EQ(index.count(), stored.size()) << phase;
    for (int i = 0; i < 150; ++i) {
        Rect query = maker.next();
        ASSERT_EQ(found(index.query(query)), bruteForce(stored, query)) << phase << " query " << i;
        // Even rounds ask at the origin of a stored frame, where a hit is likely and the left and
        // top edges are put to the test; odd rounds ask anywhere on the board.
        Point point = i % 2 ? maker.point() : stored[i % stored.size()].second.origin;
        // A point query is expected to find what a 0.001 square starting at that point meets.
        ASSERT_EQ(found(index.query(point)), bruteForce(stored, Rect(point, Size{0.001, 0.001})))
            << phase << " point " << i;
    }
}

}  // namespace

// Seeded random boards with frames of every kind, checked after inserts,
// moves, unchanged re-inserts, removals and inserts into freed places.
TEST(SpatialIndex, RandomBoardsMatchBruteForceThroughEdits) {
    for (unsigned seed : {1u, 2u, 3u, 2024u}) {
        SCOPED_TRACE(seed);
        RectMaker maker(seed);
        SpatialIndex index(512);
        std::vector<std::pair<UUID, Rect>> stored;
        auto add = [&](int count) {
            for (int i = 0; i < count; ++i) {
                stored.emplace_back(UUID::random(), maker.next());
                index.insert(stored.back().first, stored.back().second);
            }
        };
        add(500);
        expectMatchesBruteForce(index, stored, maker, "inserted");

        // Of every three frames the first moves, the second is inserted again unchanged and the
        // third is left alone. With 500 frames the last i is 498, so i + 1 = 499 still exists;
        // another number of frames could run past the end.
        for (std::size_t i = 0; i < stored.size(); i += 3) {
            stored[i].second = maker.next();
            index.insert(stored[i].first, stored[i].second);
            index.insert(stored[i + 1].first, stored[i + 1].second);
        }
        expectMatchesBruteForce(index, stored, maker, "moved");

        for (int i = 0; i < 150; ++i) {
            std::size_t victim = static_cast<std::size_t>(maker.uniform(0, static_cast<int>(stored.size()) - 1));
            index.remove(stored[victim].first);
            stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(victim));
            // An unknown id in the midst of real removals must not disturb what is held.
            index.remove(UUID::random());
        }
        expectMatchesBruteForce(index, stored, maker, "removed");

        // Brings the board from 350 back to 500 frames, after 150 removals have left places free.
        add(150);
        expectMatchesBruteForce(index, stored, maker, "refilled");

        // Moved many at once: a few in place, most by entering everything
        // anew, the places of removed ids left out.
        for (int i = 0; i < 40; ++i) {
            index.remove(stored.back().first);
            stored.pop_back();
        }
        // With 460 frames left, the first pass moves 46 of them and the second moves all.
        for (std::size_t every : {10u, 1u}) {
            // An id the index does not hold must be skipped by move(). Were it taken in, the count
            // would be one too high.
            std::vector<std::pair<UUID, Rect>> moved{{UUID::random(), Rect(0, 0, 10, 10)}};  // not held
            for (std::size_t i = 0; i < stored.size(); i += every) {
                stored[i].second = maker.next();
                moved.push_back(stored[i]);
            }
            index.move(moved);
            expectMatchesBruteForce(index, stored, maker, every == 1 ? "all moved at once" : "a tenth moved at once");
            // An index built anew from the same frames shows how many cells should be in use; a
            // higher count in the edited one means emptied cells were kept.
            SpatialIndex fresh(512);
            for (const auto& [id, frame] : stored) fresh.insert(id, frame);
            EXPECT_EQ(index.occupiedCellCount(), fresh.occupiedCellCount()) << "cells left empty";
            EXPECT_EQ(index.count(), stored.size());
        }
    }
}

TEST(SpatialIndex, RemoveAllKeepsCellSize) {
    // 256 differs from the 512 used in the other tests, so a cell size lost in removeAll() has a
    // chance to show.
    SpatialIndex index(256);
    index.insert(UUID::random(), Rect(0, 0, 10, 10));
    index.removeAll();
    EXPECT_EQ(index.count(), 0u);
    EXPECT_EQ(index.occupiedCellCount(), 0u);
    EXPECT_EQ(index.cellSize(), 256);
    EXPECT_TRUE(index.query(Point{5, 5}).empty());
}
