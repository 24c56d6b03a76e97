/*
 * Checks how ClusterNamer turns the words and file categories of a cluster's members into a short
 * title such as "Invoice & Tax (PDFs)". names() titles a whole run from the clusters alone, while
 * name() is handed word frequencies and excluded words, which lets a test fix them. Clusters are
 * put together from blocks of identical members with members() and joined with +.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Map/ClusterNamer.h"

using namespace tesselwick;
using ClusterNamer::Member;
using Cluster = std::vector<Member>;

namespace {

// Copies one prototype count times, so every member of the block holds the same words and
// category.
Cluster members(int count, std::vector<std::string> words, FileCategory category) {
    return Cluster(count, Member{std::move(words), category});
}

Cluster operator+(Cluster a, const Cluster& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(ClusterNamerTest, KindsAndKeywords) {
    struct Case {
        const char* label;
        Cluster cluster;
        std::string expected;
    };
    // A share of 8 in 10 names the kind while 6 in 10 and an even split give "Mixed Files".
    // Two-character words are passed over, but "été" counts although it has only three characters,
    // and its accented first letter is upper-cased as a whole. Among equal words the first two in
    // text order are kept, so "zeta" drops out.
    const Case cases[] = {
        {"no keywords, 8 of 10 PDFs", members(8, {"ab"}, FileCategory::pdf) + members(2, {"x"}, FileCategory::text),
         "PDFs"},
        {"no keywords, 6 of 10 PDFs", members(6, {}, FileCategory::pdf) + members(4, {}, FileCategory::text),
         "Mixed Files"},
        {"short words never", members(3, {"ab", "x", "cd"}, FileCategory::image), "Images"},
        {"equal images and PDFs", members(2, {}, FileCategory::pdf) + members(2, {}, FileCategory::image),
         "Mixed Files"},
        {"empty", {}, "Empty"},
        {"ties in plain text order", members(2, {"zeta", "alpha", "beta"}, FileCategory::text), "Alpha & Beta (Text)"},
        {"first character upper-cased", members(1, {"été", "ñu1"}, FileCategory::code), "Été & Ñu1 (Code)"},
    };
    // Each cluster is a run of its own, so no case can number or exclude words for another.
    for (const Case& c : cases) EXPECT_EQ(ClusterNamer::names({c.cluster}).front(), c.expected) << c.label;
}

TEST(ClusterNamerTest, KeywordsInScoreOrderWithTheirKind) {
    // "invoice" is rarer over the run than "tax", so it leads.
    const std::unordered_map<std::string, int> frequency{{"invoice", 10}, {"tax", 20}};
    // "tax" occurs 19 times here (9 × 2 + 1) and "invoice" 10 times, yet the lower frequency over
    // the run still puts "invoice" first.
    const Cluster pdfs = members(9, {"invoice", "tax", "tax"}, FileCategory::pdf) +
                         members(1, {"invoice", "tax"}, FileCategory::text);
    EXPECT_EQ(ClusterNamer::name(pdfs, frequency, 40, {}), "Invoice & Tax (PDFs)");
    const Cluster others = members(9, {"invoice", "tax"}, FileCategory::other) +
                           members(1, {"invoice", "tax"}, FileCategory::text);
    // A cluster mostly of the category other gets its keywords without a kind in brackets.
    EXPECT_EQ(ClusterNamer::name(others, frequency, 40, {}), "Invoice & Tax");
    EXPECT_EQ(ClusterNamer::name(others, frequency, 40, {"invoice"}), "Tax");
}

TEST(ClusterNamerTest, MinimumCountGrowsWithTheCluster) {
    // Three members: one occurrence is enough.
    EXPECT_EQ(ClusterNamer::names({members(1, {"rare"}, FileCategory::other) + members(2, {}, FileCategory::other)}),
              std::vector<std::string>{"Rare"});
    // Twenty members need three (⌈0.15 × 20⌉).
    const Cluster twice = members(2, {"rare"}, FileCategory::other) + members(18, {}, FileCategory::other);
    const Cluster thrice = members(3, {"rare"}, FileCategory::other) + members(17, {}, FileCategory::other);
    // Two occurrences fall short of three, so the word is dropped and the title falls back to the
    // kind.
    EXPECT_EQ(ClusterNamer::names({twice}).front(), "Other");
    EXPECT_EQ(ClusterNamer::names({thrice}).front(), "Rare");
}

TEST(ClusterNamerTest, WordsSharedByManyClustersAreExcluded) {
    // Two clusters: a word in both is excluded; six clusters exclude words in more than three.
    const std::vector<std::string> two =
        ClusterNamer::names({members(2, {"shared", "beach"}, FileCategory::other),
                             members(2, {"shared", "tax"}, FileCategory::other)});
    EXPECT_EQ(two, (std::vector<std::string>{"Beach", "Tax"}));

    std::vector<Cluster> six;
    // "common" goes to clusters 0 to 2 and "fourfold" to clusters 0 to 3; the rest get words of
    // their own, such as "wordd". Cluster 0 holds both, so its title alone shows that three
    // clusters are still allowed and four are too many.
    for (int i = 0; i < 6; ++i)
        six.push_back(members(2, {i < 3 ? "common" : "word" + std::string(1, char('a' + i)),
                                  i < 4 ? "fourfold" : "solo" + std::string(1, char('a' + i))},
                              FileCategory::other));
    const std::vector<std::string> names = ClusterNamer::names(six);
    EXPECT_EQ(names[0].find("Fourfold"), std::string::npos);
    EXPECT_NE(names[0].find("Common"), std::string::npos);
}

TEST(ClusterNamerTest, RepeatedNamesAreNumbered) {
    const Cluster images = members(2, {}, FileCategory::image);
    // The count goes by title, not by position: the first "Images" stays bare, and the last
    // becomes "Images 3" although another title stands between.
    EXPECT_EQ(ClusterNamer::names({images, images, members(1, {"beach"}, FileCategory::text), images}),
              (std::vector<std::string>{"Images", "Images 2", "Beach (Text)", "Images 3"}));
}

TEST(ClusterNamerTest, ScoreFavoursWordsRareElsewhere) {
    // "budget" occurs in every member here, "plan" in one: budget comes first.
    const std::string name = ClusterNamer::name(members(2, {"budget"}, FileCategory::other) +
                                                    members(1, {"budget", "plan"}, FileCategory::other),
                                                {{"budget", 3}, {"plan", 1}}, 10, {});
    EXPECT_EQ(name, "Budget & Plan");
    // A word missing from the frequencies counts as occurring once.
    EXPECT_EQ(ClusterNamer::name(members(1, {"plan", "zzz"}, FileCategory::other), {{"plan", 5}}, 10, {}),
              "Zzz & Plan");
}
