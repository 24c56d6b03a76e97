/*
 * Checks vector search over files that carry two vectors: the first one passed to set, which may
 * be missing, is what search compares with a query, and the second is what similar compares
 * between files. Both score by the cosine, keep results at or above a threshold and return the
 * best first. The tests work mostly in two dimensions, where scoring builds a vector with a known
 * score against (1, 0), so an expected list can be read off the numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Search/SemanticIndex.h"
#include "SearchFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;
using Vector = std::vector<float>;

namespace {

// A unit vector whose dot product with (1, 0) is `score`.
Vector scoring(float score) { return {score, std::sqrt(1 - score * score)}; }

std::vector<UUID> idsOf(const std::vector<SemanticIndex::Result>& results) {
    std::vector<UUID> ids;
    for (const auto& result : results) ids.push_back(result.id);
    return ids;
}

const Vector kQuery{1, 0};

}  // namespace

TEST(SemanticIndexTest, SearchKeepsTheLeadingRunAboveFloorAndRelativeThreshold) {
    struct Row {
        std::vector<float> scores;  // of files 1, 2, 3, …
        std::vector<int> expected;
    };
    // The threshold is the larger of the floor, 0.36, and 0.75 times the best score. With a best
    // of 0.8 that is 0.6, so 0.59 goes; with 0.4 it would be 0.3, so the floor decides.
    const std::vector<Row> rows{
        {{0.8f, 0.6f, 0.59f}, {1, 2}},  // threshold 0.6
        {{0.4f, 0.37f, 0.36f, 0.35f}, {1, 2, 3}},  // threshold the floor
        {{0.3f, 0.2f}, {}},             // best below the floor
        {{0.36f}, {1}},
        {{0.5f, 0.375f, 0.37f}, {1, 2}},  // exactly 0.75 × best stays
    };
    for (const Row& row : rows) {
        SemanticIndex index;
        for (std::size_t i = 0; i < row.scores.size(); ++i) {
            const Vector v = scoring(row.scores[i]);
            index.set(numberedID(static_cast<int>(i) + 1), v, v);
        }
        std::vector<UUID> expected;
        for (int n : row.expected) expected.push_back(numberedID(n));
        EXPECT_EQ(idsOf(index.search(kQuery, 30, 0.36f, 0.75f)), expected) << row.scores.front();
    }
}

TEST(SemanticIndexTest, SearchEdgeCases) {
    SemanticIndex index;
    index.set(numberedID(1), scoring(0.9f), Vector{1});
    index.set(numberedID(2), std::nullopt, Vector{1});         // no meaning: never found by search
    index.set(numberedID(3), Vector{5, 0, 0}, Vector{1});      // another length: skipped
    EXPECT_EQ(idsOf(index.search(Vector{2, 0}, 30, 0.36f, 0.75f)), std::vector<UUID>{numberedID(1)});
    EXPECT_TRUE(index.search(Vector{2, 0}, 0, 0.36f, 0.75f).empty());
    // A query with no length or with NaN in it has no direction, so nothing can be scored, even
    // with the floor down at 0.1.
    EXPECT_TRUE(index.search(Vector{0, 0}, 30, 0.1f, 0.75f).empty());
    EXPECT_TRUE(index.search(Vector{}, 30, 0.1f, 0.75f).empty());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(index.search(Vector{nan, 1}, 30, 0.1f, 0.75f).empty());

    // Stored and query vectors are normalized: the score is the cosine.
    const auto found = index.search(Vector{3, 0, 0}, 30, 0.5f, 0.75f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, numberedID(3));
    // Without normalizing, 3 × 5 would give 15.
    EXPECT_FLOAT_EQ(found[0].score, 1);
}

TEST(SemanticIndexTest, ANaNVectorRanksLastAndIsNeverKept) {
    SemanticIndex index;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every third file, 13 of the 40, gets NaN, which leaves 27. NaN compares false both ways, so
    // sorting by the plain score would have no valid order with these files mixed in.
    for (int n = 1; n <= 40; ++n) index.set(numberedID(n), n % 3 == 0 ? Vector{nan, 0} : scoring(0.9f), Vector{1});
    const auto results = index.search(kQuery, 100, 0.36f, 0.75f);
    EXPECT_EQ(results.size(), 27u);
    for (const auto& result : results) EXPECT_FALSE(std::isnan(result.score));
}

TEST(SemanticIndexTest, EqualScoresComeInDescendingIDText) {
    const UUID f = *UUID::parse("F0000000-0000-0000-0000-000000000000");
    const UUID a = *UUID::parse("A0000000-0000-0000-0000-000000000000");
    const UUID nine = *UUID::parse("90000000-0000-0000-0000-000000000000");
    const UUID own = *UUID::parse("00000000-0000-0000-0000-000000000001");
    SemanticIndex index;
    // The ids go in as 9, F, A, so the expected F, A, 9 cannot come from the order of insertion.
    for (const UUID& id : {nine, f, a}) index.set(id, scoring(0.7f), scoring(0.7f));
    // This file has no meaning vector, so search passes it by, and similar must leave it out of
    // its own results although it would score 1.
    index.set(own, std::nullopt, kQuery);
    EXPECT_EQ(idsOf(index.search(kQuery, 30, 0.36f, 0.75f)), (std::vector<UUID>{f, a, nine}));
    EXPECT_EQ(idsOf(index.similar(own, 20, 0.5f)), (std::vector<UUID>{f, a, nine}));
}

TEST(SemanticIndexTest, Similar) {
    SemanticIndex index;
    index.set(numberedID(1), std::nullopt, Vector{2, 0});
    EXPECT_TRUE(index.similar(numberedID(1), 20, 0.5f).empty());  // the only file
    EXPECT_TRUE(index.similar(numberedID(9), 20, 0.5f).empty());  // not held

    index.set(numberedID(2), std::nullopt, scoring(0.5f));
    index.set(numberedID(3), std::nullopt, scoring(0.49f));
    index.set(numberedID(4), std::nullopt, scoring(0.95f));
    index.set(numberedID(5), std::nullopt, Vector{1, 0, 0});  // another length
    const auto results = index.similar(numberedID(1), 20, 0.5f);
    // A score right at the floor of 0.5 stays, while 0.49 goes.
    EXPECT_EQ(idsOf(results), (std::vector<UUID>{numberedID(4), numberedID(2)}));
    EXPECT_EQ(idsOf(index.similar(numberedID(1), 1, 0.5f)), std::vector<UUID>{numberedID(4)});
    EXPECT_TRUE(index.similar(numberedID(1), 0, 0.5f).empty());
}

TEST(SemanticIndexTest, SetReplacesAndRemoveDrops) {
    SemanticIndex index;
    index.set(numberedID(1), Vector{1, 0}, Vector{0, 3});
    EXPECT_TRUE(index.contains(numberedID(1)));
    EXPECT_EQ(index.count(), 1u);
    EXPECT_EQ(*index.features().at(numberedID(1)), (Vector{0, 1}));

    index.set(numberedID(1), std::nullopt, Vector{4, 0});  // drops the meaning vector
    EXPECT_TRUE(index.search(kQuery, 30, 0.1f, 0.5f).empty());
    EXPECT_EQ(*index.features().at(numberedID(1)), (Vector{1, 0}));

    index.remove(numberedID(1));
    // An id that is not held is ignored.
    index.remove(numberedID(7));
    EXPECT_FALSE(index.contains(numberedID(1)));
    EXPECT_EQ(index.count(), 0u);
}

// A search's snapshot is a copy taken while the board still reads: it holds
// the same vectors, not a second set, and keeps them when the index changes.
TEST(SemanticIndexTest, ACopySharesItsVectorsAndKeepsThemWhenTheIndexChanges) {
    SemanticIndex index;
    index.set(numberedID(1), Vector{1, 0}, Vector{0, 3});
    index.set(numberedID(2), Vector{0, 1}, Vector{2, 0});
    const SemanticIndex snapshot = index;
    for (const UUID& id : {numberedID(1), numberedID(2)})
        EXPECT_EQ(snapshot.features().at(id).get(), index.features().at(id).get());

    // Changing the index must put a new vector in place and not write into the old one, since the
    // snapshot points at the same memory.
    index.set(numberedID(1), std::nullopt, Vector{4, 0});
    index.remove(numberedID(2));
    EXPECT_EQ(*snapshot.features().at(numberedID(1)), (Vector{0, 1}));
    // In the snapshot file 1 still has (1, 0), which scores 0 for this query, and file 2 still has
    // (0, 1), which scores 1.
    EXPECT_EQ(idsOf(snapshot.search(Vector{0, 1}, 30, 0.1f, 0.5f)), std::vector<UUID>{numberedID(2)});
    EXPECT_EQ(snapshot.count(), 2u);
}
