// The index against a brute-force reference on a large random board: every
// file scored in board order by the documented rules, a stable sort by total
// then name, the first `limit` kept. Results must agree, order included.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Map/SeededGenerator.h"
#include "Search/SearchIndex.h"
#include "SearchFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

// The clock and calendar are fixed and go to both the index and the reference, so a filter by age
// keeps the same files on every run.
const Date kReferenceNow{800000000};
const Calendar kReferenceBerlin("Europe/Berlin", "en_US");
constexpr int kFiles = 100000;

// Case variants, plurals, composed and decomposed accents, Greek final sigma,
// words that are prefixes or parts of others.
const std::array<const char*, 28> kVocabulary{
    "Report", "report", "REPORT", "q3Report", "myreport", "Invoice", "invoices", "Caf\xC3\xA9", "Cafe\xCC\x81",
    "cafeteria", "\xC3\x9C" "bersicht", "\xC3\xBC" "BERSICHT", "Stra\xC3\x9F" "e", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
    "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "na\xC3\xAF" "ve", "plan", "plans", "glass", "bus", "a", "x1", "2021",
    "notes", "r\xC3\xA9sum\xC3\xA9", "Resume", "Tax", "draft"};
// The empty separator glues words together, as in "planReport" or "myreportdraft", so names hold
// words with and without a visible boundary.
const std::array<const char*, 4> kSeparators{"", " ", "_", "-"};
const std::array<const char*, 5> kExtensions{"", ".pdf", ".txt", ".PDF", ".jpg"};
const std::array<const char*, 5> kFolders{"Documents", "Taxes", "\xC3\x9C" "ber", "Plans", "Reports 2021"};
const std::array<FileCategory, 4> kCategories{FileCategory::pdf, FileCategory::document, FileCategory::image,
                                              FileCategory::other};

template <std::size_t N>
const char* pick(SeededGenerator& random, const std::array<const char*, N>& list) {
    return list[random.next(N)];
}

// Joins one to three words, such as "Tax_plans-2021", then adds a number from 0 to 99 to about one
// name in four and ends with an extension that may be empty. The order of the draws is part of the
// board: moving one changes what a seed produces.
std::string randomName(SeededGenerator& random) {
    std::string name = pick(random, kVocabulary);
    const std::uint64_t more = random.next(3);
    for (std::uint64_t i = 0; i < more; ++i) {
        name += pick(random, kSeparators);
        name += pick(random, kVocabulary);
    }
    if (random.next(4) == 0) name += std::to_string(random.next(100));
    return name + pick(random, kExtensions);
}

std::string randomPath(SeededGenerator& random, const std::string& name) {
    const std::string folder = std::string("/Users/me/") + pick(random, kFolders);
    // Some paths do not end in the name, so the name is not part of the path.
    if (random.next(20) == 0) return folder + "/" + pick(random, kVocabulary) + ".txt";
    return folder + "/" + name;
}

// The input of both sides. The position in files is the board order that settles the last ties;
// excerpts are looked up by file id and hold an entry for only some files.
struct Board {
    std::vector<FileRef> files;
    std::unordered_map<UUID, std::string> excerpts;
};

// Builds the same board for the same seed, since each choice comes from one generator. Ids run
// from 1 to count, so no two files share one and a result names its file exactly.
Board randomBoard(std::uint64_t seed, int count) {
    SeededGenerator random(seed);
    Board board;
    board.files.reserve(count);
    for (int i = 0; i < count; ++i) {
        FileRef file = fileNamed(randomName(random), i + 1);
        file.info.path = randomPath(random, file.info.name);
        file.info.category = kCategories[random.next(kCategories.size())];
        if (random.next(10) == 0) file.info.tags = {pick(random, kVocabulary), "Projects"};
        // About one file in twenty has no date. The others lie 0 to 59 whole days before the
        // reference time, so a one-month filter both keeps and drops files.
        file.info.modified = random.next(20) == 0 ? std::nullopt
                                                  : std::optional(Date{kReferenceNow.secondsSinceReferenceDate - 86400.0 * random.next(60)});
        if (random.next(20) == 0) {
            board.excerpts[file.id] = std::string("Quarterly ") + pick(random, kVocabulary) + " electricity";
        }
        board.files.push_back(std::move(file));
    }
    return board;
}

// Makes the entries one by one in board order, so a position means the same here as in the files
// the index is built from. The string_view points into board.excerpts and is empty for a file
// without an excerpt.
std::vector<SearchIndex::Entry> entriesOf(const Board& board) {
    std::vector<SearchIndex::Entry> entries;
    entries.reserve(board.files.size());
    for (const FileRef& file : board.files) {
        const auto excerpt = board.excerpts.find(file.id);
        entries.emplace_back(file, excerpt == board.excerpts.end() ? std::string_view() : excerpt->second);
    }
    return entries;
}

// Lowercases the query, splits it and composes each piece, so "CAFE" with a separate accent ends
// in the single character é. A query of white space gives no words.
std::vector<std::string> queryWords(const std::string& query) {
    std::vector<std::string> words;
    for (const std::string& piece : splitAtWhiteSpace(lowercased(query))) words.push_back(canonicalComposition(piece));
    return words;
}

// Scores each entry that passes the filter, adds up the scores of the words, sorts and cuts. It
// calls Entry::score and the filter itself, so it checks how the index finds and ranks files,
// while the score values are pinned down by EntryScoreTest in SearchIndexTests.cpp.
std::vector<UUID> referenceSearch(const std::vector<SearchIndex::Entry>& entries, const std::string& query,
                                  const SearchFilter& filter, std::size_t limit) {
    const std::vector<std::string> words = queryWords(query);
    struct Kept {
        const SearchIndex::Entry* entry;
        int total;
    };
    std::vector<Kept> kept;
    for (const SearchIndex::Entry& entry : entries) {
        if (!filter.matches(entry.info, kReferenceNow, kReferenceBerlin)) continue;
        int total = 0;
        // With no words this stays true and the total stays 0, so an empty query keeps every file
        // that passes and the sort falls back to the name.
        bool everyWordHits = true;
        for (const std::string& word : words) {
            const int score = entry.score(word);
            everyWordHits = everyWordHits && score > 0;
            // One miss drops the file whatever the other words score: for "report zzzz" the 100 of
            // a file named Report does not help.
            if (!everyWordHits) break;
            total += score;
        }
        if (everyWordHits) kept.push_back({&entry, total});
    }
    // Higher totals come first, then the smaller name. The sort must be stable: files with the
    // same total and name have no other order, and the index is expected to leave them in board
    // order.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return a.total != b.total ? a.total > b.total : a.entry->name < b.entry->name;
    });
    std::vector<UUID> ids;
    for (std::size_t i = 0; i < std::min(limit, kept.size()); ++i) ids.push_back(kept[i].entry->id);
    return ids;
}

// The term goes to Entry::score whole, not split into words, and hits stay in board order with no
// ranking or limit.
std::vector<SearchIndex::Match> referenceMatches(const std::vector<SearchIndex::Entry>& entries,
                                                 const std::string& term, const SearchFilter& filter) {
    std::vector<SearchIndex::Match> hits;
    for (const SearchIndex::Entry& entry : entries) {
        if (!filter.matches(entry.info, kReferenceNow, kReferenceBerlin)) continue;
        const int score = entry.score(term);
        if (score == 0) continue;
        // The line at 15 puts a name hit (20 to 100) or a tag hit (15) under name, and an excerpt
        // hit (8) or path hit (5) under contents.
        hits.push_back({entry.id, score >= 15 ? SearchIndex::MatchStrength::name : SearchIndex::MatchStrength::contents});
    }
    return hits;
}

SearchFilter pdfsThisMonth() {
    SearchFilter filter;
    filter.categories = {FileCategory::pdf};
    filter.modifiedWithin = SearchFilter::ModifiedWithin::month;
    return filter;
}

SearchFilter taggedProjects() {
    SearchFilter filter;
    filter.tag = "Projects";
    return filter;
}

struct QueryCase {
    std::string query;
    std::size_t limit = 200;
    SearchFilter filter = {};
};

const std::vector<QueryCase>& queryCases() {
    static const std::vector<QueryCase> cases{
        {"report"},                              // one word, far more hits than the cap
        {"REPORT"},                              // case folded
        {"rep"},                                 // prefix of names and name words
        {"port"},                                // only inside names
        {"report", 100000},                      // every hit, ties in board order
        {"report", 7},                           // a cap inside a run of equal totals
        {"report", 0},
        {"report 2021"},                         // several words
        {"plan invoice draft"},
        {"report report"},                       // a repeated word counts twice
        {"invoices"},                            // plural falls back to the singular
        {"plans"},
        {"caf\xC3\xA9"},                         // composed query, decomposed names
        {"CAFE\xCC\x81"},                        // decomposed query
        {"cafe"},                                // a base letter never matches inside "é"
        {"\xC3\x9C" "BERSICHT"},
        {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1"},
        {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},    // final sigma
        {"stra\xC3\x9F" "e"},
        {"a"},                                   // one character
        {"e"},                                   // one letter in nearly every name: all scored and ranked
        {"E", 7},
        {"s", 100000},                           // too short to be a plural
        {"\xC3\xA9"},                            // one composed letter, found in decomposed names too
        {"1"},
        {"r", 200, pdfsThisMonth()},
        {"x1 2021"},
        {"taxes"},                               // path only
        {"projects"},                            // tags only
        {"electricity"},                         // excerpts only
        {"zzzz"},                                // no hits
        {"report zzzz"},
        {""},                                    // every passing file, by name
        {" \t "},
        {"", 100000},
        {"report", 200, pdfsThisMonth()},        // filtered
        {"", 200, pdfsThisMonth()},
        {"draft", 50, taggedProjects()},
    };
    return cases;
}

class SearchIndexReferenceTest : public ::testing::Test {
protected:
    // The tests share one board, which they only read, so 100000 files are built once and not for
    // each test. The board comes first because the entries and the index are both built from it.
    static void SetUpTestSuite() {
        board_ = new Board(randomBoard(7, kFiles));
        entries_ = new std::vector<SearchIndex::Entry>(entriesOf(*board_));
        index_ = new SearchIndex(board_->files, board_->excerpts);
    }
    static void TearDownTestSuite() {
        delete index_;
        delete entries_;
        delete board_;
    }

    static Board* board_;
    static std::vector<SearchIndex::Entry>* entries_;
    static SearchIndex* index_;
};

Board* SearchIndexReferenceTest::board_ = nullptr;
std::vector<SearchIndex::Entry>* SearchIndexReferenceTest::entries_ = nullptr;
SearchIndex* SearchIndexReferenceTest::index_ = nullptr;

TEST_F(SearchIndexReferenceTest, SearchAgreesWithBruteForceInOrder) {
    for (const QueryCase& row : queryCases()) {
        const std::vector<UUID> expected = referenceSearch(*entries_, row.query, row.filter, row.limit);
        EXPECT_EQ(index_->search(row.query, row.filter, row.limit, kReferenceNow, kReferenceBerlin), expected)
            << "query \"" << row.query << "\", limit " << row.limit;
    }
}

// Guards the board itself: the cases above cover what they claim to.
TEST_F(SearchIndexReferenceTest, BoardExercisesCapTiesAndEmptyResults) {
    // More than 1000 hits against the default limit of 200 means the plain "report" row really is
    // cut.
    EXPECT_GT(referenceSearch(*entries_, "report", {}, 100000).size(), 1000u);
    EXPECT_GT(referenceSearch(*entries_, "electricity", {}, 100000).size(), 100u);
    EXPECT_GT(referenceSearch(*entries_, "projects", {}, 100000).size(), 100u);
    EXPECT_GT(referenceSearch(*entries_, "invoices", {}, 100000).size(), 100u);
    EXPECT_TRUE(referenceSearch(*entries_, "zzzz", {}, 100000).empty());
}

TEST_F(SearchIndexReferenceTest, MatchesAgreeWithBruteForceInOrder) {
    // "tax return" stays one phrase, and "return" is not in the vocabulary, so both sides should
    // find nothing for it.
    for (const std::string term : {"invoices", "Report", "tax return", "cafe\xCC\x81", "electricity", "a", "e", "", "zzzz"}) {
        for (const SearchFilter& filter : {SearchFilter{}, pdfsThisMonth()}) {
            EXPECT_EQ(index_->matches(term, filter, kReferenceNow, kReferenceBerlin), referenceMatches(*entries_, term, filter))
                << "term \"" << term << "\"";
        }
    }
}

}  // namespace
