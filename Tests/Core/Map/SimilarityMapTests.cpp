/*
 * Builds small sets of labelled vectors, clusters them and checks membership, names, anchors and
 * repeatability, then checks the grid order and the layout made from clusters. The synthetic blobs
 * come from a seeded generator and lie far apart compared with their own width, so the right
 * grouping is known beforehand. Ids are made from the point's index, which lets a test tell from
 * an id which blob a member came from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "Map/SeededGenerator.h"
#include "Map/SimilarityMap.h"

using namespace tesselwick;

namespace {

// Makes a valid UUID whose last twelve digits are n, padded with zeros. The text is 36 characters
// plus the terminator, which fills the buffer exactly; n must not be negative.
UUID id(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012d", n);
    return *UUID::parse(text);
}

// Points in `groups` tight blobs; blob b's files carry the word words[b].
std::vector<MapPoint> blobPoints(int perGroup, const std::vector<std::string>& words, std::uint64_t seed = 3) {
    SeededGenerator generator(seed);
    std::vector<MapPoint> points;
    const int groups = static_cast<int>(words.size());
    for (int i = 0; i < perGroup * groups; ++i) {
        // Blobs take turns, so with two words the even ids belong to the first and the odd ids to
        // the second.
        const int group = i % groups;
        std::vector<float> v(12, 0.0f);
        // Each blob has its own axis, so there can be at most 12 words. Centres lie about 7 apart,
        // while the noise below keeps two points of one blob within about 1.04 of each other.
        v[group] = 5;
        for (float& x : v) x += generator.random(0.3f);
        points.push_back({id(i), v, {words[group]}, FileCategory::text});
    }
    return points;
}

}  // namespace

TEST(SimilarityMapTest, SuggestedKRange) {
    struct Case {
        std::size_t count;
        int upper;
    };
    // The rows agree with the whole part of sqrt(count / 2) plus 2, capped at 14: 287 gives 11 + 2
    // = 13, and 288 gives 12 + 2 = 14. The lower end stays 2 even for no points at all.
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{8, 4}, Case{100, 9}, Case{287, 13}, Case{288, 14}, Case{5000, 14}})
        EXPECT_EQ(SimilarityMap::suggestedKRange(c.count), (KMeans::Range{2, c.upper})) << c.count;
}

TEST(SimilarityMapTest, FewPointsMakeOneCluster) {
    EXPECT_TRUE(SimilarityMap::clusters({}, 42).empty());
    // The two vectors are at right angles, yet so few points are not split, and the members keep
    // their input order.
    const std::vector<MapPoint> two{{id(1), {1, 0}, {"beach"}, FileCategory::image},
                                    {id(2), {0, 1}, {"beach"}, FileCategory::image}};
    const std::vector<SimilarityMap::Cluster> one = SimilarityMap::clusters(two, 42);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "Beach (Images)");
    EXPECT_EQ(one[0].members, (std::vector<UUID>{id(1), id(2)}));
    EXPECT_EQ(one[0].anchor, Point{});

    // Four or five points: k is 1, the anchor the projection of a single centre.
    const std::vector<MapPoint> five = blobPoints(5, {"notes"});
    const std::vector<SimilarityMap::Cluster> single = SimilarityMap::clusters(five, 42);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].anchor, Point{});
    // Going through a set shows that all five ids are there and none is repeated.
    EXPECT_EQ(std::set<UUID>(single[0].members.begin(), single[0].members.end()).size(), 5u);
}

TEST(SimilarityMapTest, SixPointsMakeTwoClustersWithoutASilhouetteChoice) {
    // Two groups of three: k is 2 straight away (six points allow at most 6 / 3).
    const std::vector<MapPoint> points = blobPoints(3, {"beach", "invoice"});
    // With groups of three and a range starting at 2, k = 2 is the sole value possible here.
    const std::vector<SimilarityMap::Cluster> clusters = SimilarityMap::clusters(points, 42);
    ASSERT_EQ(clusters.size(), 2u);
    for (const SimilarityMap::Cluster& cluster : clusters) {
        ASSERT_EQ(cluster.members.size(), 3u);
        // Points of one blob have ids of one parity.
        for (const UUID& member : cluster.members)
            EXPECT_EQ(member.text().back() % 2, cluster.members[0].text().back() % 2);
    }
    EXPECT_NE(clusters[0].name, clusters[1].name);
}

TEST(SimilarityMapTest, BlobsBecomeNamedClustersReproducibly) {
    const std::vector<MapPoint> points = blobPoints(12, {"beach", "invoice", "recipe"});
    const std::vector<SimilarityMap::Cluster> clusters = SimilarityMap::clusters(points, 42);
    ASSERT_EQ(clusters.size(), 3u);
    std::set<std::string> names;
    for (const SimilarityMap::Cluster& cluster : clusters) {
        EXPECT_EQ(cluster.members.size(), 12u);
        EXPECT_TRUE(cluster.anchor.isFinite());
        names.insert(cluster.name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Beach (Text)", "Invoice (Text)", "Recipe (Text)"}));
    // The thread count may change how the work is divided but not the result, down to names,
    // member order and anchors.
    for (unsigned threads : {1u, 2u, 5u}) EXPECT_EQ(SimilarityMap::clusters(points, 42, threads), clusters);
}

TEST(SimilarityMapTest, NonFiniteVectorsGiveFiniteAnchors) {
    std::vector<MapPoint> points = blobPoints(4, {"beach", "invoice"});
    // Points 1 and 2 fall in different blobs, so both clusters have to cope with a bad value.
    points[1].vector[0] = std::numeric_limits<float>::infinity();
    points[2].vector[3] = std::numeric_limits<float>::quiet_NaN();
    for (const SimilarityMap::Cluster& cluster : SimilarityMap::clusters(points, 42))
        EXPECT_TRUE(cluster.anchor.isFinite());
    // Hands the layout a non-finite anchor directly, since clustering itself gives finite ones.
    const SimilarityMap::Cluster bad{"Bad", {id(1)}, {std::nan(""), INFINITY}};
    const LayoutResult result = SimilarityMap::layout(std::vector{bad}, {}, {0, 0});
    ASSERT_EQ(result.regions.size(), 1u);
    EXPECT_TRUE(std::isfinite(result.regions[0].frame.origin.x));
}

TEST(SimilarityMapTest, OrderForGrid) {
    EXPECT_EQ(SimilarityMap::orderForGrid({}), std::vector<std::size_t>{});
    // Two vectors stay in input order, although sorting by value would swap them.
    EXPECT_EQ(SimilarityMap::orderForGrid(std::vector<std::vector<float>>{{5}, {1}}),
              (std::vector<std::size_t>{0, 1}));
    // Ten vectors along a line, shuffled: runs of 4, 4 and 2 sorted by x, then
    // each run by y (all y are 0, so by index).
    const std::vector<float> xs{7, 2, 9, 0, 4, 8, 1, 6, 3, 5};
    std::vector<std::vector<float>> vectors;
    for (float x : xs) vectors.push_back({x, 2 * x});
    std::vector<std::size_t> order = SimilarityMap::orderForGrid(vectors);
    ASSERT_EQ(order.size(), 10u);
    // The projection's sign is fixed but either direction is a line: check runs.
    std::vector<std::set<float>> runs{{}, {}, {}};
    // The order holds indices into the input, so xs turns each one back into its place on the
    // line. Sets leave the order inside a run unchecked.
    for (std::size_t i = 0; i < 10; ++i) runs[i < 4 ? 0 : i < 8 ? 1 : 2].insert(xs[order[i]]);
    // The run holding 0 shows the direction. Descending, the runs of 4, 4 and 2 are 9 to 6, 5 to
    // 2, then 1 and 0.
    const bool ascending = runs[0].count(0) == 1;
    EXPECT_EQ(runs[0], (ascending ? std::set<float>{0, 1, 2, 3} : std::set<float>{9, 8, 7, 6}));
    EXPECT_EQ(runs[1], (ascending ? std::set<float>{4, 5, 6, 7} : std::set<float>{5, 4, 3, 2}));
    EXPECT_EQ(runs[2], (ascending ? std::set<float>{8, 9} : std::set<float>{1, 0}));
}

TEST(SimilarityMapTest, LayoutMakesOneRegionPerCluster) {
    const std::vector<SimilarityMap::Cluster> clusters{{"A", {id(1), id(2)}, {0, 0}}, {"B", {id(3)}, {10, 0}}};
    const LayoutResult result = SimilarityMap::layout(clusters, {}, {100, 100});
    ASSERT_EQ(result.regions.size(), 2u);
    EXPECT_EQ(result.regions[0].title, "A");
    EXPECT_EQ(result.regions[1].members, std::vector<UUID>{id(3)});
    // One origin for each member, 2 + 1, not one for each cluster.
    EXPECT_EQ(result.origins.size(), 3u);
}
