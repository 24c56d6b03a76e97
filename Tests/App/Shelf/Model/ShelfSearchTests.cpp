/*
 * Exercises name search over pinned files and a scanned board of real files, along with the
 * folding and trimming of text that it builds on. The fixture fixes the file dates, seeds cards,
 * runs the scans and then removes one card, so the order and the reach of results are known. Each
 * query goes through ShelfCollection and ShelfSearch, and the paths found are made relative to the
 * test's folder for comparison. The folding and trimming tests need no board.
 */
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include "Canvas/BoardDocument.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/Model/ShelfSearch.h"
#include "Foundation/SearchFolding.h"
#include "App/Model/SourcesFixture.h"

namespace tesselwick {
namespace {

using Paths = std::vector<std::string>;

// Real files dated by name: "match-NN.txt" at NN + 100, every other file at 1,
// so Recent and the folder's list hold the 24 newest matches only.
class NumberedDatesReader final : public FileInfoReader {
public:
    // A failed read is passed on as it is. "match-" is six characters long, so the two after it
    // are the number: match-07.txt gets 100 + 7 = 107. std::stod throws where it finds no number,
    // so names with this prefix must go on with digits.
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name, std::string path) const override {
        auto info = local_.readEntry(directoryFD, name, std::move(path));
        if (!info) return info;
        double date = name.starts_with("match-") ? 100 + std::stod(name.substr(6, 2)) : 1;
        // Both dates are set alike, so the order is the same whichever one is sorted by.
        info->created = Date{date};
        info->modified = Date{date};
        return info;
    }

private:
    LocalFileInfoReader local_;
};

// One source folder "Docs" on a real board: thirty numbered matches, named
// files, a package folder and a file whose card was removed.
class ShelfSearchTest : public ::testing::Test, protected testing::SourcesFixture {
protected:
    std::shared_ptr<BoardController> board;

    ShelfSearchTest() {
        // Replaced before the board opens and the scans run, so they read the numbered dates.
        fileInfoReader = std::make_shared<NumberedDatesReader>();
        record.sources.push_back(SourceFolder{UUID::random(), tree.folder("Docs"), std::nullopt, true});
        // Stays valid only while no further source is pushed, since growth may move the elements.
        const SourceFolder& docs = record.sources.back();
        std::vector<CanvasItem> items;
        auto card = [&](const std::string& path) {
            // Cards are 40 wide and stand 50 apart, so none overlap.
            CanvasItem item = CanvasItem::file(path, Point{double(items.size()) * 50, 0}, Size{40, 40}, std::nullopt,
                                               docs.id);
            items.push_back(item);
        };
        // The zero padding makes path order equal number order and gives the date reader its two
        // digits.
        for (int n = 0; n < 30; ++n) card(tree.file("Docs/match-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".txt"));
        for (const char* name : {"Résumé.pdf", "ete-notes.txt", "report.pdf", "orphan-report.pdf", "line\nbreak.txt"}) {
            card(tree.file(std::string("Docs/") + name));
        }
        card(tree.folder("Docs/Projects.app"));  // a package: the file table holds it
        seed(items);
        board = openBoard(false);
        runScans();
        // Removed only after the scans, so the board still knows the file's info while no card
        // shows it.
        const UUID orphan = board->document().itemByPath().at(tree.path("Docs/orphan-report.pdf"));
        board->perform("Remove", [&](Transaction& transaction) { transaction.remove(orphan); });
    }

    Paths search(const Paths& pins, const std::string& query) {
        std::vector<PinnedFile> pinned;
        // An absolute pin is kept as given and need not exist; any other is resolved inside the
        // test's folder.
        for (const std::string& path : pins) pinned.push_back({path.starts_with("/") ? path : tree.path(path), std::nullopt});
        Paths found;
        for (const std::string& path : ShelfSearch::matches(ShelfCollection::collections(pinned, board.get()), query,
                                                            board.get())) {
            found.push_back(relative(path));
        }
        return found;
    }
    // Includes both ends and counts down when from exceeds to: 29 to 6 gives 24 names, newest
    // first.
    static Paths numbered(const std::string& prefix, int from, int to) {
        Paths paths;
        for (int n = from; from <= to ? n <= to : n >= to; from <= to ? ++n : --n) {
            paths.push_back(prefix + (n < 10 ? "0" : "") + std::to_string(n) + ".txt");
        }
        return paths;
    }
    static Paths joined(std::initializer_list<Paths> parts) {
        Paths all;
        for (const Paths& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
};

TEST_F(ShelfSearchTest, FindsNamesInTheCollectionsThenTheBoardsOtherFilesByPath) {
    ASSERT_TRUE(board->infoByPath().contains(tree.path("Docs/orphan-report.pdf"))) << "found by the scans";
    ASSERT_TRUE(board->infoByPath().contains(tree.path("Docs/Projects.app")));
    struct Row {
        const char* name;
        Paths pins;
        std::string query;
        Paths expected;
    };
    // Matches 29 to 6 are the 24 newest and come from the collections, newest first; 0 to 5 follow
    // by path. Résumé.pdf precedes report.pdf because a capital R sorts before a small r in byte
    // order. The last two rows trace the cap: 70 pins + 10 matches = 80, and 54 pins + 24 recent +
    // 2 others = 80.
    const Row rows[] = {
        {"spaces, a tab and a no-break space are trimmed", {}, " \t\u00a0résumé\u00a0 \t", {"Docs/Résumé.pdf"}},
        {"an ideographic space is trimmed", {}, "\u3000report\u3000", {"Docs/report.pdf"}},
        {"a line break is not trimmed", {}, "resume\n", {}},
        {"a line break inside a name is found", {}, "line\nb", {"Docs/line\nbreak.txt"}},
        {"case and diacritics are ignored", {}, "RESUME", {"Docs/Résumé.pdf"}},
        {"an accented query finds a plain name", {}, "ÉTÉ", {"Docs/ete-notes.txt"}},
        {"the extension is part of the name", {}, "pdf", {"Docs/Résumé.pdf", "Docs/report.pdf"}},
        {"a file without a card is no result", {}, "orphan", {}},
        {"a folder with a card is searched", {}, "project", {"Docs/Projects.app"}},
        {"pins come first and need not exist", {"/pinned/résumé-old.pdf"}, "résumé",
         {"/pinned/résumé-old.pdf", "Docs/Résumé.pdf"}},
        {"a pinned board file is listed once, among the pins", {"Docs/match-10.txt", "/pinned/x.txt"}, "match-1",
         joined({{"Docs/match-10.txt"}, numbered("Docs/match-", 19, 11)})},
        {"collections in order, then the other files by path", {}, "match",
         joined({numbered("Docs/match-", 29, 6), numbered("Docs/match-", 0, 5)})},
        {"the cap keeps collection files first", numbered("/pinned/match-p", 0, 69), "MATCH",
         joined({numbered("/pinned/match-p", 0, 69), numbered("Docs/match-", 29, 20)})},
        {"the cap cuts the other files in path order", numbered("/pinned/match-p", 0, 53), "match",
         joined({numbered("/pinned/match-p", 0, 53), numbered("Docs/match-", 29, 6), numbered("Docs/match-", 0, 1)})},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, as all rows share one loop.
        SCOPED_TRACE(row.name);
        Paths found = search(row.pins, row.query);
        EXPECT_EQ(found, row.expected);
        EXPECT_LE(found.size(), ShelfSearch::kLimit);
    }
}

TEST_F(ShelfSearchTest, WithoutABoardOnlyThePinsAreSearched) {
    std::vector<PinnedFile> pinned{{"/pinned/Notes.txt", std::nullopt}, {"/pinned/other.txt", std::nullopt}};
    // The board is null in both calls: building the collections and searching them must each cope
    // without one.
    EXPECT_EQ(ShelfSearch::matches(ShelfCollection::collections(pinned, nullptr), "notes", nullptr),
              Paths{"/pinned/Notes.txt"});
}

// The quick folding of Latin names gives what the content search's folding gives.
TEST(ShelfSearchFolding, AgreesWithTheContentSearchsFolding) {
    // "\xff\xfe" is kept apart from "bad" because b, a and d are hex digits and would extend the
    // escape. Those two bytes are not valid UTF-8, so a malformed name is compared as well.
    std::vector<std::string> texts{"Résumé.PDF", "STRASSE-Straße", "İstanbul ŉ ǅ ſ", "e\u0301te\u0327\u0301",
                                   "Ærø Œuvre Ø", "日本語.txt", "mixed é and 日", "\xff\xfe" "bad", "Ωμέγα.png"};
    // Runs from the first code point beyond ASCII through U+03FF, which takes in accented Latin,
    // combining marks and Greek.
    for (char32_t c = 0x80; c < 0x400; ++c) {
        char bytes[4];
        int32_t length = 0;
        // The macro writes at length and advances it without checking the buffer; code points in
        // this range take two of the four bytes.
        U8_APPEND_UNSAFE(bytes, length, c);
        const std::string character(bytes, static_cast<std::size_t>(length));
        // Puts each character before a combining acute and again before a dot below, so folding
        // also meets letters that carry a separate mark.
        texts.push_back("A" + character + "\u0301b" + character + "\u0323");
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ShelfSearch::folded(text), foldedForSearch(text));
    }
}

TEST(ShelfSearchTrimming, BlankOnlyForSpacesAndTabs) {
    // The no-break space and the em space count as blank too, a line break does not, and spaces
    // between words stay.
    EXPECT_EQ(ShelfSearch::trimmed(" \t\u00a0\u2003"), "");
    EXPECT_EQ(ShelfSearch::trimmed("\n"), "\n");
    EXPECT_EQ(ShelfSearch::trimmed(" a b "), "a b");
}

}  // namespace
}  // namespace tesselwick
