/*
 * Checks that content search gives the same hits in the same order whether files are walked or
 * looked up in an index. The ContentSearchTest cases run once per Searcher value on a temporary
 * tree that they fill themselves. Unless run can answer at once, the callback fires only after the
 * manual workers and then the manual loop are drained, which find does after preparing the index.
 * One plain test pins the folding that makes case and accents match.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Core/Files/FixtureTree.h"
#include "Foundation/SearchFolding.h"
#include "Platform/ContentIndexer.h"
#include "Platform/IndexedContentSearch.h"
#include "Platform/Media/HelperSignalSources.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/WalkingContentSearch.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"
#include "Support/ProgramPaths.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Paths = std::vector<std::string>;

// The same searches through the walk, and through the index before it holds
// anything (every file due, as at the board's first reading) and once it
// holds every file.
enum class Searcher { walking, indexedCold, indexedWarm };

// Members are built top to bottom and destroyed in reverse, so the search goes before the loop,
// workers and indexer it was given, and the index before the folder holding its database.
class ContentSearchTest : public ::testing::TestWithParam<Searcher> {
protected:
    FixtureTree tree;
    // The database gets a tree of its own; inside the searched tree it would turn up in everyFile
    // and in the walk.
    FixtureTree cache;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{0});
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<HelperSignalSources> helper = std::make_shared<HelperSignalSources>(tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 2);
    std::shared_ptr<ContentIndex> index = std::make_shared<ContentIndex>(cache.path("ContentIndex.sqlite"), nullptr);
    std::shared_ptr<ContentIndexer> indexer =
        std::make_shared<ContentIndexer>(std::make_shared<ContentReader>(index, helper));
    // The first branch names the base pointer type because the two make_unique results have no
    // common type for the conditional to settle on.
    std::unique_ptr<ContentSearch> search = GetParam() == Searcher::walking
                                                ? std::unique_ptr<ContentSearch>(std::make_unique<WalkingContentSearch>(loop, workers, helper))
                                                : std::make_unique<IndexedContentSearch>(loop, workers, indexer);

    // Every regular file under the tree, links left out, as the board names them.
    Paths everyFile() {
        // is_regular_file follows links, so is_symlink is asked as well. The iterator does not
        // descend into linked folders, so a link back to the root cannot make it loop.
        Paths paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root()))
            if (entry.is_regular_file() && !entry.is_symlink()) paths.push_back(entry.path().string());
        return paths;
    }

    // Runs a search to its end; none when it never completed.
    std::optional<Paths> find(const std::string& text, const Paths& scopes) {
        // Both index modes name the files as due, but only the warm one has them read in advance.
        // The cold one must reach the same answer from files not yet read.
        if (GetParam() != Searcher::walking) indexer->due(everyFile());
        if (GetParam() == Searcher::indexedWarm) indexer->update(everyFile(), CancelFlag());
        // Stays unset until the callback runs, which keeps a search that never finished apart from
        // one that found nothing.
        std::optional<Paths> found;
        search->run(text, scopes, [&](Paths paths) { found = std::move(paths); });
        // Both queues are drained before returning because the callback writes to the local above
        // by reference.
        workers->runAll();
        loop->runPending();
        return found;
    }
    // Paths relative to the tree.
    Paths relative(const Paths& paths) {
        Paths out;
        for (const std::string& path : paths) out.push_back(path.substr(tree.path("").size()));  // the root ends in "/"
        return out;
    }
};

}  // namespace

TEST(SearchFoldingTest, CaseAndAccentsFoldAlike) {
    // The third case spells é as e plus a combining accent. ß grows into two letters, so folded
    // text can differ in length from its source, and a byte that is not valid UTF-8 turns into
    // U+FFFD.
    const std::pair<std::string, std::string> cases[] = {
        {"Café", "cafe"}, {"CAFÉ", "cafe"}, {"cafe\u0301", "cafe"}, {"Straße", "strasse"},
        {"ÅNGSTRÖM", "angstrom"}, {"plain", "plain"}, {"bad\xff", "bad\uFFFD"},
    };
    for (const auto& [text, folded] : cases) EXPECT_EQ(foldedForSearch(text), folded) << text;
}

TEST_P(ContentSearchTest, FindsTextInEveryKindOfFile) {
    tree.file("notes/plain.txt", "The Café opens at nine");
    tree.file("notes/code.cpp", "int cafeCount = 0;");
    tree.file("notes/other.txt", "nothing here");
    // This file and the one in node_modules hold the word yet are missing from the expected hits.
    // everyFile lists both, so the indexed searchers must leave them out too.
    tree.file("notes/.hidden.txt", "cafe");
    tree.file("notes/node_modules/lib.js", "cafe");
    tree.folder("docs");
    writeTextPDF(tree.path("docs/paper.pdf"), {"first page", "second page", "Third page: CAFE society"});
    writeZip(tree.path("docs/letter.docx"),
             {{"word/document.xml", "<w:document><w:p><w:r><w:t>Dear café owner</w:t></w:r></w:p></w:document>"}});
    writeZip(tree.path("docs/minutes.odt"), {{"content.xml", "<office:text><text:p>Café budget</text:p></office:text>"}});
    // The blanks around the text must be trimmed and its accent folded. The slash ending the
    // second scope must not show up doubled in the paths.
    auto found = find("  café\t", {tree.path("notes"), tree.path("docs/")});
    ASSERT_TRUE(found);
    // Hits follow the order of the scopes, so notes comes before docs, and names are sorted within
    // each.
    EXPECT_EQ(relative(*found), (Paths{"notes/code.cpp", "notes/plain.txt", "docs/letter.docx", "docs/minutes.odt",
                                       "docs/paper.pdf"}));
}

TEST_P(ContentSearchTest, ShortTextsAndNoScopesCompleteAtOnce) {
    struct Case {
        std::string text;
        Paths scopes;
    };
    tree.file("a.txt", "a b c");
    // The file does contain "a", so the empty answer comes from the length: one character is too
    // short, also when blanks pad it to five. The last case is long enough but has nowhere to
    // look.
    const Case cases[] = {{"a", {tree.path("")}}, {"  a  ", {tree.path("")}}, {"abc", {}}};
    for (const Case& c : cases) {
        std::optional<Paths> found;
        search->run(c.text, c.scopes, [&](Paths paths) { found = std::move(paths); });
        // Nothing is drained here, so the callback must have run inside run itself, with no job
        // left behind.
        EXPECT_EQ(found, Paths{}) << c.text;
        EXPECT_EQ(workers->pending(), 0u) << c.text;
    }
}

TEST_P(ContentSearchTest, ASecondRunReplacesTheFirst) {
    tree.file("a.txt", "alpha beta");
    std::vector<std::string> calls;
    search->run("alpha", {tree.path("")}, [&](Paths) { calls.push_back("first"); });
    // Starts before any work of the first run is done. The first callback must then stay silent
    // for good, although its text is in the file too.
    search->run("beta", {tree.path("")}, [&](Paths) { calls.push_back("second"); });
    workers->runAll();
    loop->runPending();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    search->cancel();
    search->cancel();  // idle: nothing
}

TEST_P(ContentSearchTest, StopsAtFiveHundredInWalkOrder) {
    // One file more than the limit. The zero padding makes text order equal number order, so
    // f500.txt is the one left out.
    for (int n = 0; n < 501; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.txt", n);
        tree.file(name, "needle");
    }
    auto found = find("needle", {tree.path("")});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 500u);
    EXPECT_EQ(relative(*found).front(), "f000.txt");
    EXPECT_EQ(relative(*found).back(), "f499.txt");
}

// Hits whose files went after the index kept them make room for the next in
// walk order, so the answer still holds five hundred.
TEST_P(ContentSearchTest, FilesGoneSinceTheyWereKeptLeaveRoomForTheNext) {
    for (int n = 0; n < 503; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.txt", n);
        tree.file(name, "needle");
    }
    // The cold mode is filled as well, since the index must hold the files before they go. find
    // would not do: it calls everyFile at search time and would no longer list the removed ones.
    if (GetParam() != Searcher::walking) {
        indexer->due(everyFile());
        indexer->update(everyFile(), CancelFlag());
    }
    // 503 files less these three leaves exactly 500, f003.txt to f502.txt. Counting the vanished
    // hits towards the limit would end the answer early.
    for (const char* name : {"f000.txt", "f001.txt", "f002.txt"}) std::filesystem::remove(tree.path(name));
    std::optional<Paths> found;
    search->run("needle", {tree.path("")}, [&](Paths paths) { found = std::move(paths); });
    workers->runAll();
    loop->runPending();
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 500u);
    EXPECT_EQ(relative(*found).front(), "f003.txt");
    EXPECT_EQ(relative(*found).back(), "f502.txt");
}

// Roots in the order given, then depth first with names in plain text order
// at every level, whatever the bytes of the whole paths say.
TEST_P(ContentSearchTest, HitsComeInTheWalksOrder) {
    // Composed and decomposed accents sort as their composed forms, their bytes breaking ties.
    for (const char* name : {"b/a b.txt", "b/a.txt", "b/a/z.txt", "b/Zed.txt", "b/apple.txt", "b/\u00e9t\u00e9.txt",
                             "b/f10.txt", "b/f9.txt", "b/e\u0301b.txt", "b/\u00e9a.txt", "b/e\u0301a.txt", "a/x.txt"})
        tree.file(name, "needle");
    auto found = find("needle", {tree.path("b"), tree.path("a")});
    ASSERT_TRUE(found);
    // Folder "a" sorts by its name before "a b.txt" and "a.txt"; by whole paths it would follow
    // both, as "/" is greater than a space and a dot. Capitals precede small letters, and f10
    // precedes f9 because 1 is less than 9. The two spellings of "éa" tie once composed, so their
    // bytes decide: plain e (0x65) comes before 0xC3. Composed é sorts after every ASCII letter,
    // which puts the accented names last.
    EXPECT_EQ(relative(*found), (Paths{"b/Zed.txt", "b/a/z.txt", "b/a b.txt", "b/a.txt", "b/apple.txt", "b/f10.txt",
                                       "b/f9.txt", "b/e\u0301a.txt", "b/\u00e9a.txt", "b/e\u0301b.txt",
                                       "b/\u00e9t\u00e9.txt", "a/x.txt"}));
}

TEST_P(ContentSearchTest, OddEntriesNeitherHangNorFailTheWalk) {
    tree.file("a.txt", "needle");
    // Opening a pipe for reading blocks until a writer comes, so a search that opened this one
    // would hang.
    ASSERT_EQ(mkfifo(tree.path("b.txt").c_str(), 0600), 0);
    tree.file("c.txt", "needle");
    chmod(tree.path("c.txt").c_str(), 0);
    // Points back at the root; following it would go round in circles or report a.txt again.
    std::filesystem::create_directory_symlink(tree.path(""), tree.path("loop"));
    tree.file("d.txt", "needle");
    auto found = find("needle", {tree.path(""), tree.path("missing")});
    ASSERT_TRUE(found);
    // Root reads files whatever their mode, so c.txt is a hit only when the tests run as root.
    Paths expected = geteuid() == 0 ? Paths{"a.txt", "c.txt", "d.txt"} : Paths{"a.txt", "d.txt"};
    EXPECT_EQ(relative(*found), expected);
    EXPECT_EQ(find("needle", {tree.path("missing")}), Paths{}) << "a missing scope completes empty";
}

TEST_P(ContentSearchTest, ADocumentInflatingPastTheCapStopsThere) {
    std::string xml = "<w:p><w:t>early word</w:t></w:p>";
    // Puts 9 MiB of blanks between the two words, so the cap is passed before the second one is
    // reached.
    xml += std::string(9u << 20, ' ');
    xml += "<w:p><w:t>lateword</w:t></w:p>";
    writeZip(tree.path("bomb.docx"), {{"word/document.xml", xml}});
    // Text ahead of the cap still counts; the document is cut short, not dropped.
    EXPECT_EQ(relative(*find("early", {tree.path("")})), Paths{"bomb.docx"});
    EXPECT_EQ(find("lateword", {tree.path("")}), Paths{});
}

TEST_P(ContentSearchTest, TheTextIsLiteral) {
    tree.file("a.txt", "costs $5 (maybe)");
    tree.file("b.txt", "costs 5 maybe");
    // Read as a pattern, this text would have an unclosed bracket. The second file has the same
    // words without the signs, so a search that skipped punctuation would find it too.
    EXPECT_EQ(relative(*find("$5 (may", {tree.path("")})), Paths{"a.txt"});
    // As a pattern this would match both files.
    EXPECT_EQ(find(".*", {tree.path("")}), Paths{});
}

TEST_P(ContentSearchTest, TwoCharactersAreEnough) {
    tree.file("a.txt", "Straße Ünd");
    tree.file("b.txt", "und");
    tree.file("c.txt", "nothing");
    // Folds to "un", which is in both "Ünd" and "und".
    EXPECT_EQ(relative(*find("ün", {tree.path("")})), (Paths{"a.txt", "b.txt"}));
    // Folds to "ss", which the first file holds only through its ß.
    EXPECT_EQ(relative(*find("SS", {tree.path("")})), (Paths{"a.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Searchers, ContentSearchTest,
                         ::testing::Values(Searcher::walking, Searcher::indexedCold, Searcher::indexedWarm),
                         [](const auto& info) {
                             // Without a default the compiler can warn when a new Searcher has no
                             // case. It would fall through to the empty name below, which
                             // GoogleTest does not accept.
                             switch (info.param) {
                             case Searcher::walking: return std::string("Walking");
                             case Searcher::indexedCold: return std::string("IndexedCold");
                             case Searcher::indexedWarm: return std::string("IndexedWarm");
                             }
                             return std::string();
                         });
