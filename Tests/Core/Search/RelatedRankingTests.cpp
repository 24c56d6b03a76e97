#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Search/RelatedRanking.h"
#include "SearchFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;
using Strength = SearchIndex::MatchStrength;

namespace {

// Canned lexical hits by term; records how often each term was asked for.
struct FakeSearch {
    std::map<std::string, std::vector<SearchIndex::Match>> hits;
    std::map<std::string, int> calls;

    RelatedRanking::TermSearch function() {
        return [this](const std::string& term) {
            ++calls[term];
            const auto found = hits.find(term);
            return found == hits.end() ? std::vector<SearchIndex::Match>{} : found->second;
        };
    }
};

std::vector<SearchIndex::Match> byName(std::initializer_list<int> numbers) {
    std::vector<SearchIndex::Match> matches;
    for (int n : numbers) matches.push_back({numberedID(n), Strength::name});
    return matches;
}

std::vector<UUID> ids(std::initializer_list<int> numbers) {
    std::vector<UUID> result;
    for (int n : numbers) result.push_back(numberedID(n));
    return result;
}

}  // namespace

TEST(RelatedRankingTest, WorkedExample) {
    // A = 1, B = 2, C = 3, D = 4, E = 5.
    FakeSearch search;
    search.hits["invoice"] = {{numberedID(1), Strength::name}, {numberedID(2), Strength::contents}};
    const auto ranked = RelatedRanking::rank({"invoice"}, {"invoice", "invoices"}, ids({3, 4, 1, 5}), 100, 30,
                                             search.function());
    EXPECT_EQ(ranked, ids({1, 2, 3, 4, 5}));
    EXPECT_EQ(search.calls["invoice"], 1);
}

// Hits of `hit` plus filler files numbered from `fillerStart`, `count` hits in all.
std::vector<SearchIndex::Match> hitsWithFillers(SearchIndex::Match hit, int count, int fillerStart) {
    std::vector<SearchIndex::Match> hits{hit};
    for (int n = fillerStart; n < fillerStart + count - 1; ++n) hits.push_back({numberedID(n), Strength::contents});
    return hits;
}

TEST(RelatedRankingTest, TermWeights) {
    // File 5 is hit by contents through the tested term. File 1 scores 0.5 (a common
    // term, by name) and file 9 scores 0.3 (a common primary term, by contents).
    struct Row {
        int filesHit;
        bool primary;
        std::vector<UUID> expectedOrder;
    };
    const std::vector<Row> rows{
        {25, true, ids({5, 1, 9})},   // 1.0 × 1.5 × 0.4 = 0.6
        {26, true, ids({1, 5, 9})},   // 0.5 × 1.5 × 0.4 = 0.3, ties with file 9 and wins by id
        {25, false, ids({1, 5, 9})},  // 1.0 × 0.4 = 0.4
        {26, false, ids({1, 9, 5})},  // 0.5 × 0.4 = 0.2
    };
    for (const Row& row : rows) {
        FakeSearch search;
        search.hits["term"] = hitsWithFillers({numberedID(5), Strength::contents}, row.filesHit, 100);
        search.hits["common"] = hitsWithFillers({numberedID(1), Strength::name}, 31, 200);
        search.hits["broad"] = hitsWithFillers({numberedID(9), Strength::contents}, 31, 300);
        std::unordered_set<std::string> primary{"broad"};
        if (row.primary) primary.insert("term");
        const auto ranked = RelatedRanking::rank({"term", "common", "broad"}, primary, {}, 100, 100, search.function());
        std::vector<UUID> order;
        for (const UUID& id : ranked) {
            if (id == numberedID(1) || id == numberedID(5) || id == numberedID(9)) order.push_back(id);
        }
        EXPECT_EQ(order, row.expectedOrder) << row.filesHit << (row.primary ? " primary" : "");
    }
}

TEST(RelatedRankingTest, LexicalFilesAlwaysLeadAndMeaningOnlyFillsToFive) {
    FakeSearch search;
    search.hits["a"] = byName({1, 2, 3});
    search.hits["b"] = byName({4, 5, 6});
    search.hits["c"] = byName({6});
    // Six lexical files: no meaning-only file, ordered by summed scores with the meaning bonus.
    EXPECT_EQ(RelatedRanking::rank({"a", "b", "c"}, {}, ids({9, 3, 2}), 0, 30, search.function()),
              ids({6, 3, 2, 1, 4, 5}));
    // A limit below the lexical count cuts the list.
    EXPECT_EQ(RelatedRanking::rank({"a", "b", "c"}, {}, ids({9, 3, 2}), 0, 2, search.function()), ids({6, 3}));
    // Two lexical files: the top meaning file still comes after them.
    EXPECT_EQ(RelatedRanking::rank({"c"}, {}, ids({9, 8, 7, 6, 5, 4}), 100, 30, search.function()),
              ids({6, 9, 8, 7, 5}));
    // A repeated term is scored again.
    search.hits["d"] = byName({7});
    search.calls.clear();
    EXPECT_EQ(RelatedRanking::rank({"d", "c", "c"}, {}, {}, 100, 30, search.function()), ids({6, 7}));
    EXPECT_EQ(search.calls["c"], 2);
}

TEST(RelatedRankingTest, EqualScoresInAscendingIDText) {
    FakeSearch search;
    search.hits["x"] = byName({3, 1, 2});
    EXPECT_EQ(RelatedRanking::rank({"x"}, {}, {}, 10, 30, search.function()), ids({1, 2, 3}));
}

TEST(RelatedRankingTest, EmptyInputs) {
    FakeSearch search;
    EXPECT_TRUE(RelatedRanking::rank({"nothing"}, {}, {}, 100, 30, search.function()).empty());
    // No terms: the first five of the meaning list, in its order, within the limit.
    EXPECT_EQ(RelatedRanking::rank({}, {}, ids({9, 3, 7, 1, 5, 2}), 0, 30, search.function()), ids({9, 3, 7, 1, 5}));
    EXPECT_EQ(RelatedRanking::rank({}, {}, ids({9, 3, 7}), 0, 2, search.function()), ids({9, 3}));
    // A total of 0 gives every term full weight, however many files it hits.
    search.hits["wide"] = byName({1, 2, 3, 4});
    search.hits["narrow"] = {{numberedID(5), Strength::contents}};
    EXPECT_EQ(RelatedRanking::rank({"wide", "narrow"}, {}, {}, 0, 30, search.function()), ids({1, 2, 3, 4, 5}));
}
