/*
 * Runs the content index, its indexer and searches over real files and the real media helper,
 * checking which files a search finds and how many documents had to be decoded for it. Each test
 * writes files into `tree`, lets `read` or `tell` bring them to the indexer, then searches through
 * `find`, which goes through the same indexer. The SQLite file lives in a second tree, `cache`, so
 * calling `openIndex` again stands for a restart with the file kept. A counting wrapper around the
 * helper outlives such restarts, so its total covers the whole test.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "Core/Files/FixtureTree.h"
#include "Platform/ContentIndex.h"
#include "Platform/ContentIndexer.h"
#include "Platform/IndexedContentSearch.h"
#include "Platform/IndexingSignalSources.h"
#include "Platform/Media/HelperSignalSources.h"
#include "Platform/Media/MediaFixtures.h"
#include "Support/ProgramPaths.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Paths = std::vector<std::string>;

// The media helper, counting the documents it is asked to decode.
class CountingSources final : public SignalSources {
public:
    explicit CountingSources(std::shared_ptr<SignalSources> inner) : inner_(std::move(inner)) {}

    std::optional<Bitmap> thumbnail(const std::string& path, int size) override { return inner_->thumbnail(path, size); }
    // Only the four text requests are counted; thumbnails, page images and recognised lines pass
    // straight through, so they cannot disturb the decode totals the tests compare.
    std::optional<PDFText> pdfText(const std::string& path) override { return count(inner_->pdfText(path)); }
    std::optional<Bitmap> pdfPage(const std::string& path, int box) override { return inner_->pdfPage(path, box); }
    std::optional<std::string> documentText(const std::string& path) override {
        return count(inner_->documentText(path));
    }
    std::optional<PDFText> wholePDFText(const std::string& path) override { return count(inner_->wholePDFText(path)); }
    std::optional<std::string> wholeDocumentText(const std::string& path) override {
        return count(inner_->wholeDocumentText(path));
    }
    std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap& image) override {
        return inner_->recognizeLines(image);
    }

    // Atomic because the indexer's thread and a searching thread may both ask for documents, as in
    // the test that searches while the index fills.
    std::atomic<int> requests = 0;

private:
    // The inner call is the argument, so it has finished before the increment. A request that
    // gives nullopt counts as well.
    template <typename T>
    T count(T value) {
        ++requests;
        return value;
    }
    std::shared_ptr<SignalSources> inner_;
};

// The text goes in unescaped, so callers must pass words without XML characters such as < or &.
std::string docx(const std::string& text) {
    return "<w:document><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
}

class ContentIndexTest : public ::testing::Test {
protected:
    FixtureTree tree;
    FixtureTree cache;
    // Built from `cache`, so it has to be declared after it: members are initialised in the order
    // they are declared.
    std::string indexPath = cache.path("Tesselwick/ContentIndex.sqlite");
    // Declared before `index`, whose log callback appends here, so it is destroyed after the
    // fixture's own hold on the index is gone.
    std::vector<std::string> logged;
    std::shared_ptr<CountingSources> helper = std::make_shared<CountingSources>(
        std::make_shared<HelperSignalSources>(besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 2));
    std::shared_ptr<ContentIndex> index;
    std::shared_ptr<ContentIndexer> indexer;

    ContentIndexTest() { openIndex(); }

    // The app's index, reader and indexer, as a start makes them.
    void openIndex() {
        // The new index is constructed before the assignment lets go of the old one, so for a
        // moment both exist for the same path.
        index = std::make_shared<ContentIndex>(indexPath, [this](std::string_view line) { logged.emplace_back(line); });
        indexer = std::make_shared<ContentIndexer>(std::make_shared<ContentReader>(index, helper));
    }
    // The board's reading of these files: due, their excerpts, then the indexer.
    void read(const Paths& relativePaths) {
        // Built anew on each call, so after `openIndex` it uses the current indexer's reader and
        // not one from before the restart.
        IndexingSignalSources signals(helper, sharedReader());
        Paths paths;
        for (const std::string& relative : relativePaths) paths.push_back(tree.path(relative));
        indexer->due(paths);
        for (const std::string& path : paths) {
            if (path.ends_with(".pdf")) signals.pdfText(path);
            if (path.ends_with(".docx") || path.ends_with(".odt")) signals.documentText(path);
        }
        indexer->update(paths, CancelFlag());
    }
    // What folder events tell the indexer.
    void tell(const Paths& relativePaths) {
        Paths paths;
        for (const std::string& relative : relativePaths) paths.push_back(tree.path(relative));
        indexer->due(paths);
    }
    std::shared_ptr<ContentReader> sharedReader() {
        // Shares ownership with the indexer while pointing at the reader inside it, so whoever
        // holds the result keeps the whole indexer alive.
        return std::shared_ptr<ContentReader>(indexer, &indexer->reader());
    }
    Paths find(const std::string& needle) {
        Paths relative;
        // Cuts off the root and the slash after it: with a root of "/tmp/t", six characters,
        // "/tmp/t/board/a.txt" becomes "board/a.txt".
        for (const std::string& path : IndexedContentSearch::search(needle, {tree.root()}, *indexer, CancelFlag()))
            relative.push_back(path.substr(tree.root().size() + 1));
        return relative;
    }
    bool loggedLine(std::string_view part) const {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
};

}  // namespace

// Each document is decoded once, whole: the excerpt comes from that text and
// the index keeps it; reading the same files again after a restart decodes nothing.
TEST_F(ContentIndexTest, ADocumentIsDecodedOnceAndARestartDecodesNothing) {
    // The word searched for later is on the fourth page, so finding it depends on the index
    // holding the text to the end.
    writeTextPDF(tree.path("deep.pdf"), {"first page", "second page", "third", "the marrowfat is on the last"});
    writeZip(tree.path("letter.docx"), {{"word/document.xml", docx("Dear quillwort grower")}});
    tree.file("note.txt", "a plain wherewithal");
    // What the excerpt readers get when they ask for excerpts only.
    HelperSignalSources plain(besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 1);
    IndexingSignalSources signals(helper, sharedReader());
    EXPECT_EQ(signals.pdfText(tree.path("deep.pdf")), plain.pdfText(tree.path("deep.pdf")));
    EXPECT_EQ(signals.documentText(tree.path("letter.docx")), plain.documentText(tree.path("letter.docx")));
    // One request for each document. `plain` has a helper of its own that bypasses the counter, so
    // its two readings do not show here.
    EXPECT_EQ(helper->requests, 2);
    indexer->update({tree.path("deep.pdf"), tree.path("letter.docx"), tree.path("note.txt")}, CancelFlag());
    EXPECT_EQ(helper->requests, 2) << "the indexer decoded again what the excerpts had read";

    // A restart: the board's signal cache holds the excerpts, so only the indexer looks.
    openIndex();
    indexer->update({tree.path("deep.pdf"), tree.path("letter.docx"), tree.path("note.txt")}, CancelFlag());
    for (const std::string word : {"marrowfat", "quillwort", "wherewithal"}) EXPECT_EQ(find(word).size(), 1u) << word;
    EXPECT_EQ(helper->requests, 2);
}

// Edited, removed, renamed and added files, found as they are now: whether
// the board read them again before the search, or folder events only named
// them and the search met them first.
TEST_F(ContentIndexTest, TheIndexKeepsInStepWithEditedRemovedRenamedAndAddedFiles) {
    for (bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "read again first" : "named by folder events");
        std::filesystem::remove_all(tree.path("board"));
        tree.file("board/edited.txt", "an alpenglow evening");
        writeTextPDF(tree.path("board/gone.pdf"), {"cover", "more", "the zebrafinch at the end"});
        writeZip(tree.path("board/old.docx"), {{"word/document.xml", docx("quillwort notes")}});
        read({"board/edited.txt", "board/gone.pdf", "board/old.docx"});
        // In the second round this also shows that the first round's added.odt, which held the
        // same word and was deleted with the folder, is no longer found.
        ASSERT_EQ(find("zebrafinch"), Paths{"board/gone.pdf"});

        tree.file("board/edited.txt", "a bluebottle morning, much longer now");
        std::filesystem::remove(tree.path("board/gone.pdf"));
        std::filesystem::rename(tree.path("board/old.docx"), tree.path("board/new.docx"));
        writeZip(tree.path("board/added.odt"), {{"content.xml", "<office:text><text:p>zebrafinch</text:p></office:text>"}});
        if (readFirst) {
            read({"board/edited.txt", "board/new.docx", "board/added.odt"});
        } else {
            tell({"board/edited.txt", "board/gone.pdf", "board/old.docx", "board/new.docx", "board/added.odt"});
        }

        // Taken after the second reading, so only decodes made by the searches below are counted.
        const int before = helper->requests;
        EXPECT_EQ(find("alpenglow"), Paths{});
        EXPECT_EQ(find("bluebottle"), Paths{"board/edited.txt"});
        EXPECT_EQ(find("zebrafinch"), Paths{"board/added.odt"});
        EXPECT_EQ(find("quillwort"), Paths{"board/new.docx"});
        // When files were only named, the searches decode new.docx and added.odt, which makes 2;
        // edited.txt is plain text and never reaches the helper.
        EXPECT_EQ(helper->requests - before, readFirst ? 0 : 2) << "each new document is decoded once";
        // Checked after the searches on purpose. In the first round nobody named the missing paths
        // to the indexer, but gone.pdf held "zebrafinch" and old.docx "quillwort", so those
        // searches are what meet their rows.
        EXPECT_FALSE(index->entry(tree.path("board/gone.pdf"))) << "a removed file leaves the index";
        EXPECT_FALSE(index->entry(tree.path("board/old.docx"))) << "a renamed file leaves it under its old name";
        EXPECT_TRUE(index->entry(tree.path("board/new.docx")));
    }
}

// A damaged or foreign file where the index should be is set aside, with a
// line in the log, and a fresh index is built in its place.
TEST_F(ContentIndexTest, ADamagedOrForeignIndexFileIsSetAsideAndBuiltAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(8192, '\x5a'); }},
        {"another program's database",
         [](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             // A sound SQLite database that opens without error, so it has to be recognised as
             // foreign by what it holds.
             sqlite3_exec(db, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('x')", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"a later version's index",
         [](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "PRAGMA application_id = 1415005016; PRAGMA user_version = 99; CREATE TABLE files (x)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    tree.file("note.txt", "a heliotrope");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the ".damaged" file left by the case before, so the check at the end of the
        // loop can only see this case's.
        std::filesystem::remove_all(cache.path("Tesselwick"));
        std::filesystem::create_directories(cache.path("Tesselwick"));
        c.write(indexPath);
        logged.clear();
        openIndex();
        read({"note.txt"});
        EXPECT_EQ(find("heliotrope"), Paths{"note.txt"});
        // Finding the word is not enough, since a stopped index still answers by reading files.
        // This and the entry below show that the rebuilt index is in use.
        EXPECT_TRUE(index->isWorking());
        ASSERT_TRUE(index->entry(tree.path("note.txt")));
        EXPECT_TRUE(loggedLine("set aside")) << ::testing::PrintToString(logged);
        EXPECT_TRUE(std::filesystem::exists(indexPath + ".damaged"));
    }
}

// A cache that cannot be written stops the index, with a line in the log;
// searches then read the files themselves.
TEST_F(ContentIndexTest, ACacheThatCannotBeWrittenStopsTheIndexAndSearchWalks) {
    // The fixture's constructor has already made the index object, so this relies on the folder
    // not being created before the index is first used.
    cache.file("Tesselwick", "a file where the folder should be");
    tree.file("note.txt", "a heliotrope");
    writeTextPDF(tree.path("deep.pdf"), {"cover", "the marrowfat"});
    read({"note.txt", "deep.pdf"});
    EXPECT_FALSE(index->isWorking());
    EXPECT_TRUE(loggedLine("stopped")) << ::testing::PrintToString(logged);
    EXPECT_EQ(find("heliotrope"), Paths{"note.txt"});
    EXPECT_EQ(find("marrowfat"), Paths{"deep.pdf"});
}

// Searches while the board's reading fills the index find every file, each once.
TEST_F(ContentIndexTest, ASearchWhileTheIndexFillsMissesNothing) {
    Paths all;
    for (int n = 0; n < 300; ++n) {
        const std::string name = "note-" + std::to_string(1000 + n) + ".txt";
        tree.file(name, n % 3 == 0 ? "a quarrelsome stone" : "nothing to see");
        all.push_back(tree.path(name));
    }
    writeTextPDF(tree.path("deep.pdf"), {"cover", "more", "a quarrelsome end"});
    all.push_back(tree.path("deep.pdf"));
    // Every third of the 300 notes matches, n = 0, 3, up to 297, which is 100, and the PDF makes
    // 101.
    const std::size_t expected = 101;

    // Done before the thread starts, so even the first search knows of every file, however little
    // has been indexed by then.
    indexer->due(all);
    std::atomic<bool> indexing = true;
    std::thread reader([&] {
        indexer->update(all, CancelFlag());
        indexing = false;
    });
    int searches = 0;
    // The body runs before the flag is tested, so there is one search even if the indexer finishes
    // first.
    do {
        const Paths found = IndexedContentSearch::search("quarrelsome", {tree.root()}, *indexer, CancelFlag());
        ASSERT_EQ(found.size(), expected) << "search " << searches;
        // With the size already checked, an equally large set means that no path was returned
        // twice.
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), expected);
        ++searches;
    } while (indexing);
    reader.join();
    EXPECT_GE(searches, 1);
    EXPECT_EQ(helper->requests, 1) << "the PDF was decoded once, by whoever came first";
}
