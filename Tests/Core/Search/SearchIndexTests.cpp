/*
 * Checks text search over file cards at two levels: a single Entry, whose score for one word comes
 * from the first rule that applies, and a SearchIndex, which filters, adds up scores, orders and
 * cuts. The score tests fix the values (100, 60, 40, 20, 15, 8, 5 or 0), and the order tests
 * further down rest on those numbers. Each index test builds its own small index from numbered
 * files, with a fixed clock and calendar for the filters.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/TextOrder.h"
#include "Search/SearchIndex.h"
#include "SearchFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

const Date kIndexNow{800000000};
const Calendar kIndexBerlin("Europe/Berlin", "en_US");

// One file and one word. An empty path means the default one under /Users/me/Files, so the words
// of that folder are in play too.
struct ScoreCase {
    std::string name;
    std::string word;
    int expected;
    std::vector<std::string> tags = {};
    std::string excerpt = {};
    std::string path = {};
};

class EntryScoreTest : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(EntryScoreTest, FirstRuleThatAppliesGivesTheScore) {
    const ScoreCase& row = GetParam();
    // The word is passed unprepared: the row with "CAFE" and a separate accent still expects 100,
    // so score has to fold case and compose accents itself.
    const SearchIndex::Entry entry(fileNamed(row.name, 1, row.tags, row.path), row.excerpt);
    EXPECT_EQ(entry.score(row.word), row.expected) << row.name << " / " << row.word;
}

// A word start inside a name counts by case or digit: "myReport" and "q3report" give 40,
// "myreport" only 20. Rows with two possible hits fix the order of the rules: "invoices" is in the
// excerpt as written (8), and that wins over the 60 its singular would get from the name. The
// singular does not count for "glass", which ends in double s, or for the short "bus".
INSTANTIATE_TEST_SUITE_P(
    Rules, EntryScoreTest,
    ::testing::Values(
        ScoreCase{"Report", "report", 100},
        ScoreCase{"report.pdf", "report", 60},
        ScoreCase{"q3report.pdf", "report", 40},
        ScoreCase{"myReport.pdf", "report", 40},
        ScoreCase{"myreport.pdf", "report", 20},
        ScoreCase{"notes.txt", "proj", 15, {"Projects"}},
        ScoreCase{"notes.txt", "quarter", 8, {}, "Quarterly numbers"},
        ScoreCase{"notes.txt", "taxes", 5, {}, {}, "/Users/me/Taxes/notes.txt"},
        ScoreCase{"notes.txt", "budget", 0},
        // Excerpt hits need three characters; the path does not.
        ScoreCase{"x.txt", "ab", 0, {}, "ab ab"},
        ScoreCase{"x.txt", "ab", 5, {}, "ab ab", "/ab/x.txt"},
        // The plural falls back to its singular once.
        ScoreCase{"invoice.pdf", "invoices", 60},
        ScoreCase{"notes.txt", "invoices", 8, {}, "one invoice"},
        ScoreCase{"invoice.pdf", "invoices", 8, {}, "invoices due"},  // the full word hits first
        ScoreCase{"glas.txt", "glass", 0},
        ScoreCase{"bu.txt", "bus", 0},
        ScoreCase{"invoice.pdf", "invoicess", 0},
        // Canonically equivalent spellings match; a base letter does not match inside a longer character.
        ScoreCase{"Cafe\xCC\x81.txt", "caf\xC3\xA9", 60},
        ScoreCase{"Cafe\xCC\x81.txt", "CAFE\xCC\x81.TXT", 100},
        ScoreCase{"Cafe\xCC\x81.txt", "cafe", 0, {}, {}, "/d/Cafe\xCC\x81.txt"},
        ScoreCase{"na\xC3\xAF" "ve.txt", "nai", 0},
        // A name that is not UTF-8 is still indexed.
        ScoreCase{"bad\xFF" "name.txt", "name", 40},
        ScoreCase{"bad\xFF" "name.txt", "bad\xEF\xBF\xBD", 60}));

std::unordered_map<UUID, std::string> noExcerpts() { return {}; }

// Limit comes before filter here, the other way round from SearchIndex::search.
std::vector<UUID> searchFor(const SearchIndex& index, const std::string& query, std::size_t limit = 200,
                            const SearchFilter& filter = {}) {
    return index.search(query, filter, limit, kIndexNow, kIndexBerlin);
}

}  // namespace

// The stored path must be the lowercased, composed whole path, however it is
// worked out: across the folder-name seam, for odd names and folders alike.
TEST(SearchIndexEntryTest, PathIsTheSearchFormOfTheWholePath) {
    // The rows aim at places where folder and name cannot be worked out apart. For the name "Σ" in
    // "/xaΣ" the letter before it makes the sigma final, which the name alone would not show. In
    // "/Café.txt" the accent that starts the name joins the e before it.
    struct PathCase {
        std::string name;
        std::string path;
    };
    const std::vector<PathCase> cases{
        {"Report.PDF", "/Users/Me/Report.PDF"},
        {"Cafe\xCC\x81.txt", "/Users/Me/Cafe\xCC\x81.txt"},           // decomposed name
        {"\xCC\x81Note.txt", "/Users/Me/\xCC\x81Note.txt"},           // starts with a combining mark
        {"\xCE\xA3OFIA.txt", "/Users/Me/\xCE\xA3OFIA.txt"},           // sigma after the slash
        {"O\xCE\xA3 \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "/a/O\xCE\xA3 \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"},  // final sigma
        {"\xC3\x9C.txt", "/\xC3\x9C" "bersicht/\xC3\x9C.txt"},         // folder not ASCII
        {"A\xCE\xA3", "/X\xCE\x91\xCE\xA3" "A\xCE\xA3"},             // path does not end in /name
        {"\xCE\xA3", "/xa\xCE\xA3"},                                       // ends in the name, but not after '/'
        {"\xCC\x81.txt", "/Cafe\xCC\x81.txt"},
        {"Notes.txt", "Notes.txt"},                                        // path is the name
        {"Notes.txt", "/Other/Place.txt"},
    };
    for (const PathCase& row : cases) {
        const SearchIndex::Entry entry(fileNamed(row.name, 1, {}, row.path), {});
        EXPECT_EQ(entry.path, canonicalComposition(lowercased(row.path))) << row.path;
    }
}

TEST(SearchIndexTest, EmptyIndexFindsNothing) {
    const SearchIndex index({}, noExcerpts());
    EXPECT_EQ(index.count(), 0u);
    EXPECT_TRUE(searchFor(index, "report").empty());
    EXPECT_TRUE(searchFor(index, "").empty());
    EXPECT_TRUE(index.matches("report", {}, kIndexNow, kIndexBerlin).empty());
    EXPECT_TRUE(index.allTags().empty());
}

// With no words each total is 0 and the name alone decides. Names compare in lowercase: files 2
// and 4 are both "alpha.txt", then beta, then gamma, though a capital G sorts before a small b by
// its code.
TEST(SearchIndexTest, EmptyQueryListsPassingFilesByNameWithinLimit) {
    const SearchIndex index({fileNamed("beta.txt", 1), fileNamed("alpha.TXT", 2), fileNamed("Gamma.pdf", 3),
                             fileNamed("Alpha.txt", 4)},
                            noExcerpts());
    // Names equal after lowercasing keep their index order.
    EXPECT_EQ(searchFor(index, " \t "), (std::vector<UUID>{numberedID(2), numberedID(4), numberedID(1), numberedID(3)}));
    // The cut comes after the sort; cutting first would leave files 2 and 1.
    EXPECT_EQ(searchFor(index, "", 2), (std::vector<UUID>{numberedID(2), numberedID(4)}));
    SearchFilter pdfs;
    pdfs.categories = {FileCategory::pdf};
    FileRef pdf = fileNamed("zeta.pdf", 5);
    // fileNamed does not set a category from the extension, so it is given here.
    pdf.info.category = FileCategory::pdf;
    const SearchIndex mixed({fileNamed("a.txt", 1), pdf}, noExcerpts());
    EXPECT_EQ(searchFor(mixed, "", 10, pdfs), std::vector<UUID>{numberedID(5)});
}

TEST(SearchIndexTest, OrdersByTotalThenName) {
    // The alpha file stands after the beta file in the index, so getting it first shows that the
    // name breaks the tie and not the position.
    const SearchIndex index({fileNamed("beta report.txt", 1), fileNamed("report.pdf", 2),
                             fileNamed("alpha report.txt", 3), fileNamed("Report", 4), fileNamed("notes.txt", 5)},
                            noExcerpts());
    // 100 for the whole name, 60 for the prefix, then the two 40s by name.
    EXPECT_EQ(searchFor(index, "REPORT"), (std::vector<UUID>{numberedID(4), numberedID(2), numberedID(3), numberedID(1)}));
    EXPECT_EQ(searchFor(index, "report", 2), (std::vector<UUID>{numberedID(4), numberedID(2)}));
    EXPECT_TRUE(searchFor(index, "report", 0).empty());
}

TEST(SearchIndexTest, EveryWordMustHitAndRepeatsCountTwice) {
    // tax.pdf scores 60 for "tax" but 0 for "invoice", so it is out; a missing word cannot be made
    // up for by another.
    const SearchIndex index({fileNamed("tax.pdf", 1), fileNamed("tax invoice.pdf", 2)}, noExcerpts());
    EXPECT_EQ(searchFor(index, "tax invoice"), std::vector<UUID>{numberedID(2)});
    EXPECT_EQ(searchFor(index, "invoices tax"), std::vector<UUID>{numberedID(2)});

    // Counted once, "alpha" (100 + 5) would lead "betamax" (5 + 60); counted twice, 110 trails 125.
    const SearchIndex repeated({fileNamed("alpha", 1, {}, "/beta/alpha"), fileNamed("betamax", 2, {}, "/alpha/betamax")},
                               noExcerpts());
    EXPECT_EQ(searchFor(repeated, "alpha beta"), (std::vector<UUID>{numberedID(1), numberedID(2)}));
    EXPECT_EQ(searchFor(repeated, "alpha beta beta"), (std::vector<UUID>{numberedID(2), numberedID(1)}));
}

TEST(SearchIndexTest, ExcerptsAreSearchedByCardID) {
    const SearchIndex index({fileNamed("scan1.pdf", 1), fileNamed("scan2.pdf", 2)},
                            {{numberedID(2), "Electricity bill for March"}});
    EXPECT_EQ(searchFor(index, "electricity"), std::vector<UUID>{numberedID(2)});
    // Both names start with "scan" (60), but only file 2 has the excerpt (8), so hits from
    // different places add up for one file.
    EXPECT_EQ(searchFor(index, "scan electricity"), std::vector<UUID>{numberedID(2)});
}

TEST(SearchIndexTest, MatchesReportStrengthInIndexOrder) {
    const SearchIndex index(
        {fileNamed("notes.txt", 1, {}, "/Users/me/Invoices/notes.txt"), fileNamed("invoice.pdf", 2),
         fileNamed("todo.txt", 3, {"Invoices"}), fileNamed("plan.txt", 4), fileNamed("scan.pdf", 5)},
        {{numberedID(5), "invoice number 4"}});
    // Files stay in index order, so the 60 of file 2 follows the 5 of file 1, and plan.txt is
    // missing because it scores 0. For "invoices", files 1 and 3 hold the plural itself, while
    // files 2 and 5 are reached through the singular.
    const std::vector<SearchIndex::Match> expected{
        {numberedID(1), SearchIndex::MatchStrength::contents},  // path, 5
        {numberedID(2), SearchIndex::MatchStrength::name},      // prefix, 60
        {numberedID(3), SearchIndex::MatchStrength::name},      // tag, 15
        {numberedID(5), SearchIndex::MatchStrength::contents},  // excerpt, 8
    };
    EXPECT_EQ(index.matches("Invoice", {}, kIndexNow, kIndexBerlin), expected);
    // The plural's fallback keeps the strength of the score it reaches.
    EXPECT_EQ(index.matches("invoices", {}, kIndexNow, kIndexBerlin), expected);
}

TEST(SearchIndexTest, MatchesTakeATermAsAWholePhrase) {
    // File 2 holds both words in its name and in its excerpt, but not side by side as "tax
    // return", so it must not match. File 3 matches by its folder.
    const SearchIndex index({fileNamed("tax return 2024.pdf", 1), fileNamed("return tax.pdf", 2),
                             fileNamed("a.txt", 3, {}, "/Tax Return/a.txt")},
                            {{numberedID(2), "tax and return"}});
    const std::vector<SearchIndex::Match> expected{{numberedID(1), SearchIndex::MatchStrength::name},
                                                   {numberedID(3), SearchIndex::MatchStrength::contents}};
    EXPECT_EQ(index.matches("tax return", {}, kIndexNow, kIndexBerlin), expected);
}

TEST(SearchIndexTest, MatchingListsEveryFilePassingTheFilter) {
    FileRef old = fileNamed("old.txt", 2);
    old.info.modified = Date{kIndexNow.secondsSinceReferenceDate - 8 * 86400};
    FileRef recent = fileNamed("recent.txt", 1);
    recent.info.modified = kIndexNow;
    const SearchIndex index({recent, old}, noExcerpts());
    SearchFilter week;
    week.modifiedWithin = SearchFilter::ModifiedWithin::week;
    EXPECT_EQ(index.matching(week, kIndexNow, kIndexBerlin), std::unordered_set<UUID>{numberedID(1)});
    EXPECT_EQ(index.matching({}, kIndexNow, kIndexBerlin), (std::unordered_set<UUID>{numberedID(1), numberedID(2)}));
}

TEST(SearchIndexTest, AllTagsAreDistinctAndInPlainOrder) {
    const SearchIndex index({fileNamed("a", 1, {"red", "Caf\xC3\xA9"}), fileNamed("b", 2, {"Red", "Cafe\xCC\x81", "red"}),
                             fileNamed("c", 3, {"Blue", "\xC3\x84pfel"})},
                            noExcerpts());
    // Tags that differ in case stay apart, while the two spellings of Café become one. The order
    // goes by character code: capitals before small letters, and Ä after the plain letters.
    EXPECT_EQ(index.allTags(), (std::vector<std::string>{"Blue", "Caf\xC3\xA9", "Red", "red", "\xC3\x84pfel"}));
}

TEST(SearchIndexTest, CanonicallyEquivalentSpellingsFindEachOther) {
    const SearchIndex index({fileNamed("Cafe\xCC\x81.txt", 1), fileNamed("caf\xC3\xA9 menu.pdf", 2), fileNamed("cafeteria.txt", 3)},
                            noExcerpts());
    // Both are prefix hits; "café menu.pdf" sorts first (a space before a dot).
    EXPECT_EQ(searchFor(index, "caf\xC3\xA9"), (std::vector<UUID>{numberedID(2), numberedID(1)}));
    EXPECT_EQ(searchFor(index, "CAFE\xCC\x81"), (std::vector<UUID>{numberedID(2), numberedID(1)}));
    // The accented names do not count as containing "cafe", not even the one stored as e plus a
    // separate accent.
    EXPECT_EQ(searchFor(index, "cafe"), std::vector<UUID>{numberedID(3)});
}
