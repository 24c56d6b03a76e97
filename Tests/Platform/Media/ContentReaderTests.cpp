#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "Core/Files/FixtureTree.h"
#include "Platform/ContentIndexer.h"
#include "Platform/IndexedContentSearch.h"
#include "Platform/IndexingSignalSources.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Paths = std::vector<std::string>;
using Failure = SignalSources::TextFailure;

// A media helper for documents: the pages it gives by path (or the failure
// set for its whole text), the requests it got by path, and whole decodes
// held back while `hold` is on.
class FakeDocuments final : public SignalSources {
public:
    void give(const std::string& path, std::vector<std::string> pages) {
        std::lock_guard guard(lock_);
        pages_[path] = std::move(pages);
        failures_.erase(path);
    }
    void fail(const std::string& path, Failure failure) {
        std::lock_guard guard(lock_);
        failures_[path] = failure;
    }
    void hold() {
        std::lock_guard guard(lock_);
        holding_ = true;
    }
    void release() {
        std::lock_guard guard(lock_);
        holding_ = false;
        changed_.notify_all();
    }
    int whole(const std::string& path) {
        std::lock_guard guard(lock_);
        return whole_[path];
    }
    int excerpts(const std::string& path) {
        std::lock_guard guard(lock_);
        return excerpts_[path];
    }
    // Until `count` whole requests for `path` have come.
    void awaitWhole(const std::string& path, int count) {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [&] { return whole_[path] >= count; });
    }

    std::optional<Bitmap> thumbnail(const std::string&, int) override { return std::nullopt; }
    std::optional<Bitmap> pdfPage(const std::string&, int) override { return std::nullopt; }
    std::optional<std::vector<RecognizedLine>> recognizeLines(const Bitmap&) override { return std::nullopt; }
    std::optional<PDFText> pdfText(const std::string& path) override {
        std::lock_guard guard(lock_);
        ++excerpts_[path];
        auto pages = pages_.find(path);
        if (pages == pages_.end()) return std::nullopt;
        PDFText text{static_cast<int>(pages->second.size()), {}};
        for (std::size_t page = 0; page < std::min<std::size_t>(2, pages->second.size()); ++page)
            text.pages.push_back(pages->second[page]);
        return text;
    }
    std::optional<std::string> documentText(const std::string& path) override {
        auto text = pdfText(path);
        return text && !text->pages.empty() ? std::optional(text->pages.front()) : std::nullopt;
    }
    std::optional<PDFText> wholePDFText(const std::string& path) override { return readWholePDFText(path).text; }
    std::optional<std::string> wholeDocumentText(const std::string& path) override {
        return readWholeDocumentText(path).text;
    }
    TextRead<PDFText> readWholePDFText(const std::string& path) override {
        std::unique_lock guard(lock_);
        ++whole_[path];
        changed_.notify_all();
        changed_.wait(guard, [&] { return !holding_; });
        if (auto failure = failures_.find(path); failure != failures_.end()) return {std::nullopt, failure->second};
        auto pages = pages_.find(path);
        if (pages == pages_.end()) return {std::nullopt, Failure::noText};
        return {PDFText{static_cast<int>(pages->second.size()), pages->second}};
    }
    TextRead<std::string> readWholeDocumentText(const std::string& path) override {
        TextRead<PDFText> read = readWholePDFText(path);
        if (!read.text) return {std::nullopt, read.failure};
        std::string text;
        for (const std::string& page : read.text->pages) text += page + "\n";
        return {text};
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool holding_ = false;
    std::map<std::string, std::vector<std::string>> pages_;
    std::map<std::string, Failure> failures_;
    std::map<std::string, int> whole_;
    std::map<std::string, int> excerpts_;
};

class ContentReaderTest : public ::testing::Test {
protected:
    FixtureTree tree;
    FixtureTree cache;
    std::shared_ptr<FakeDocuments> documents = std::make_shared<FakeDocuments>();
    std::shared_ptr<ContentIndex> index = std::make_shared<ContentIndex>(cache.path("ContentIndex.sqlite"), nullptr);
    std::shared_ptr<ContentReader> reader = std::make_shared<ContentReader>(index, documents);
    std::shared_ptr<ContentIndexer> indexer = std::make_shared<ContentIndexer>(reader);
    std::unique_ptr<IndexingSignalSources> signals = std::make_unique<IndexingSignalSources>(documents, reader);

    // A document on disk (its bytes only stamp it) and the pages the fake gives for it.
    std::string document(const std::string& relative, std::vector<std::string> pages, const std::string& bytes = "v1") {
        tree.file(relative, bytes);
        documents->give(tree.path(relative), std::move(pages));
        return tree.path(relative);
    }
    Paths absolute(const Paths& relativePaths) {
        Paths paths;
        for (const std::string& relative : relativePaths) paths.push_back(tree.path(relative));
        return paths;
    }
    // The board's reading: the files are due, their excerpts read, then the indexer.
    std::optional<std::string> excerptOf(const std::string& path) {
        if (path.ends_with(".pdf")) {
            auto text = signals->pdfText(path);
            return text && !text->pages.empty() ? std::optional(text->pages.front()) : std::nullopt;
        }
        return path.ends_with(".docx") ? signals->documentText(path) : std::nullopt;
    }
    void read(const Paths& relativePaths) {
        const Paths paths = absolute(relativePaths);
        indexer->due(paths);
        for (const std::string& path : paths) excerptOf(path);
        indexer->update(paths, CancelFlag());
    }
    Paths search(const std::string& needle, const std::string& scope = "", const CancelFlag& flag = CancelFlag()) {
        Paths relative;
        for (const std::string& path : IndexedContentSearch::search(needle, {tree.path(scope)}, *indexer, flag))
            relative.push_back(path.substr(tree.root().size() + 1));
        return relative;
    }
};

}  // namespace

// A document that could not be read now (no helper, a refused read, a busy
// timeout) leaves nothing in the index and is read again by the next search.
TEST_F(ContentReaderTest, ADocumentThatCouldNotBeReadNowIsReadAgainByTheNextSearch) {
    const std::string path = document("paper.pdf", {"cover", "more", "the marigold"});
    documents->fail(path, Failure::unavailable);
    read({"paper.pdf"});
    EXPECT_FALSE(index->entry(path)) << "nothing is recorded for a read that could not happen";
    EXPECT_EQ(search("marigold"), Paths{});

    documents->give(path, {"cover", "more", "the marigold"});
    EXPECT_EQ(search("marigold"), Paths{"paper.pdf"});
}

// A document that gave no text is recorded so, and not decoded whole again by
// readings or searches until it changes.
TEST_F(ContentReaderTest, ADocumentThatGaveNoTextIsNotDecodedAgainUntilItChanges) {
    const std::string path = document("broken.pdf", {"cover"});
    documents->fail(path, Failure::noText);
    read({"broken.pdf"});
    ASSERT_TRUE(index->entry(path));
    EXPECT_FALSE(index->entry(path)->hasText);
    read({"broken.pdf"});
    EXPECT_EQ(search("cover"), Paths{});
    EXPECT_EQ(documents->whole(path), 1);

    tree.file("broken.pdf", "a later version");
    documents->give(path, {"a mended cover"});
    read({"broken.pdf"});
    EXPECT_EQ(documents->whole(path), 2);
    EXPECT_EQ(search("mended"), Paths{"broken.pdf"});
}

// When the whole decode fails, either way, the board still gets the excerpt,
// at that reading and at the next.
TEST_F(ContentReaderTest, TheExcerptIsAskedForWhenTheWholeDecodeFails) {
    for (const char* name : {"paper.pdf", "letter.docx"}) {
        for (const Failure failure : {Failure::noText, Failure::unavailable}) {
            SCOPED_TRACE(std::string(name) + (failure == Failure::noText ? " no text" : " unavailable"));
            std::filesystem::remove_all(tree.path("board"));
            const std::string path = document(std::string("board/") + name, {"the opening words", "more"});
            documents->fail(path, failure);
            const int before = documents->excerpts(path);
            EXPECT_EQ(excerptOf(path), "the opening words");
            EXPECT_EQ(excerptOf(path), "the opening words") << "the next reading";
            EXPECT_EQ(documents->excerpts(path) - before, 2);
        }
    }
}

// Searches and the board's reading that meet a document while it is decoded
// wait for that decode: one whole request, for a new and for an edited document.
TEST_F(ContentReaderTest, SearchesAndTheBoardsReadingShareOneDecode) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "new");
        std::filesystem::remove_all(tree.path("board"));
        const std::string path = document("board/paper.pdf", {"cover", "the zinnia", "the end"});
        if (edited) {
            read({"board/paper.pdf"});
            tree.file("board/paper.pdf", "a longer second version");
            indexer->due({path});  // as a folder event does
        } else {
            indexer->due({path});  // as the board does before it reads
        }
        const int before = documents->whole(path);
        documents->hold();
        std::optional<std::string> excerpt;
        std::thread board([&] { excerpt = excerptOf(path); });
        documents->awaitWhole(path, before + 1);
        std::vector<Paths> found(4);
        std::vector<std::thread> searches;
        for (Paths& answer : found) searches.emplace_back([&] { answer = search("zinnia"); });
        // Time for a reader that decodes again to show it; a right one passes however long this is.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        documents->release();
        board.join();
        for (std::thread& thread : searches) thread.join();

        EXPECT_EQ(documents->whole(path), before + 1);
        EXPECT_EQ(excerpt, "cover") << "the board's excerpt comes from the shared decode";
        EXPECT_EQ(documents->excerpts(path), 0);
        for (const Paths& answer : found) EXPECT_EQ(answer, Paths{"board/paper.pdf"});
    }
}

// A search that reads documents before the board's reading comes to them
// keeps their excerpts for the board: no helper opens them again, unless a
// document changed meanwhile.
TEST_F(ContentReaderTest, TheBoardTakesTheExcerptOfADocumentASearchReadFirst) {
    const Paths paths = {document("board/paper.pdf", {"the paper's cover", "a gentian"}),
                         document("board/letter.docx", {"dear reader", "a gentian"}),
                         document("board/later.pdf", {"first cover", "a gentian"})};
    indexer->due(paths);  // as the board does before it reads
    EXPECT_EQ(search("gentian", "board"), (Paths{"board/later.pdf", "board/letter.docx", "board/paper.pdf"}));
    tree.file("board/later.pdf", "a second version");
    documents->give(paths[2], {"second cover", "a gentian"});

    EXPECT_EQ(excerptOf(paths[0]), "the paper's cover");
    EXPECT_EQ(excerptOf(paths[1]), "dear reader\na gentian\n");
    EXPECT_EQ(excerptOf(paths[2]), "second cover");
    for (const std::string& path : paths) EXPECT_EQ(documents->excerpts(path), 0) << path;
    EXPECT_EQ(documents->whole(paths[0]) + documents->whole(paths[1]), 2);
    EXPECT_EQ(documents->whole(paths[2]), 2) << "the changed one is read again";
    // Taken once: a later reading of the board asks the helper as before.
    EXPECT_EQ(excerptOf(paths[0]), "the paper's cover");
    EXPECT_EQ(documents->excerpts(paths[0]), 1);
}

// A search stopped while it reads keeps what it read: the next one decodes nothing.
TEST_F(ContentReaderTest, ACancelledSearchKeepsWhatItRead) {
    const std::string path = document("paper.pdf", {"cover", "the zinnia"});
    indexer->due({path});
    documents->hold();
    CancelFlag flag;
    Paths cancelled{"unset"};
    std::thread stopped([&] { cancelled = search("zinnia", "", flag); });
    documents->awaitWhole(path, 1);
    flag.cancel();
    documents->release();
    stopped.join();
    EXPECT_EQ(cancelled, Paths{});

    EXPECT_EQ(search("zinnia"), Paths{"paper.pdf"});
    EXPECT_EQ(documents->whole(path), 1);
}

// With the index stopped the board reads excerpts as it did before there was
// an index, and searches read the files themselves.
TEST_F(ContentReaderTest, NothingIsDecodedWholeForTheIndexWhileItIsStopped) {
    cache.file("blocked", "a file where the index's folder should be");
    index = std::make_shared<ContentIndex>(cache.path("blocked/ContentIndex.sqlite"), nullptr);
    reader = std::make_shared<ContentReader>(index, documents);
    indexer = std::make_shared<ContentIndexer>(reader);
    signals = std::make_unique<IndexingSignalSources>(documents, reader);
    const std::string pdf = document("paper.pdf", {"cover", "the zinnia"});
    const std::string docx = document("letter.docx", {"dear zinnia"});
    read({"paper.pdf", "letter.docx"});
    EXPECT_FALSE(index->isWorking());
    EXPECT_EQ(documents->whole(pdf) + documents->whole(docx), 0);
    EXPECT_EQ(documents->excerpts(pdf) + documents->excerpts(docx), 2);
    EXPECT_EQ(search("zinnia"), (Paths{"letter.docx", "paper.pdf"}));
}

// A link to a document inside the board is left out by the indexer, the
// reader and the search alike, so no reading writes a row a search removes.
TEST_F(ContentReaderTest, ALinkedDocumentIsLeftOutByEveryone) {
    const std::string target = document("elsewhere/real.pdf", {"cover", "the tamarind"});
    std::filesystem::create_directories(tree.path("board"));
    std::filesystem::create_symlink(target, tree.path("board/link.pdf"));
    documents->give(tree.path("board/link.pdf"), {"cover", "the tamarind"});
    tree.file("board/note.txt", "a tamarind tree");
    for (int round = 0; round < 3; ++round) {
        read({"board/link.pdf", "board/note.txt"});
        EXPECT_EQ(search("tamarind", "board"), Paths{"board/note.txt"}) << round;
    }
    EXPECT_EQ(documents->whole(tree.path("board/link.pdf")) + documents->whole(target), 0);
    EXPECT_FALSE(index->entry(tree.path("board/link.pdf")));
}

// Once the index holds a tree, a search opens none of its folders.
TEST_F(ContentReaderTest, ASearchOfAnIndexedTreeListsNoFolder) {
    tree.file("a/b/one.txt", "the needle");
    tree.file("a/two.txt", "nothing");
    tree.file("c/three.txt", "a needle too");
    tree.file("top.txt", "needle");
    read({"a/b/one.txt", "a/two.txt", "c/three.txt", "top.txt"});

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const char* folder : {"", "a", "a/b", "c"})
        ASSERT_GE(inotify_add_watch(watch, tree.path(folder).c_str(), IN_OPEN), 0) << folder;
    EXPECT_EQ(search("needle"), (Paths{"a/b/one.txt", "c/three.txt", "top.txt"}));
    alignas(inotify_event) char buffer[8192];
    int foldersOpened = 0;
    for (ssize_t size; (size = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_ISDIR) ++foldersOpened;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(foldersOpened, 0);
}

// A hit that changed without a word from folder events is read again, and
// one that went leaves the index.
TEST_F(ContentReaderTest, AChangedHitIsReadAgainAndAGoneOneLeavesTheIndex) {
    tree.file("edited.txt", "an alpenglow evening");
    tree.file("gone.txt", "alpenglow");
    tree.file("kept.txt", "alpenglow at dawn");
    read({"edited.txt", "gone.txt", "kept.txt"});
    tree.file("edited.txt", "a bluebottle morning, longer now");
    std::filesystem::remove(tree.path("gone.txt"));

    EXPECT_EQ(search("alpenglow"), Paths{"kept.txt"});
    EXPECT_FALSE(index->entry(tree.path("gone.txt")));
    EXPECT_EQ(search("bluebottle"), Paths{"edited.txt"});
}

// A search removes only rows of its hits that went: rows past its 500th hit,
// of hidden files and of other folders stay.
TEST_F(ContentReaderTest, ASearchLeavesTheRowsItDoesNotAnswerFor) {
    Paths all;
    for (int n = 0; n < 502; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "notes/n%03d.txt", n);
        tree.file(name, "needle");
        all.push_back(name);
    }
    for (const char* name : {"notes/.hidden.txt", "notes/build/made.txt", "notes2/x.txt", "other/y.txt"}) {
        tree.file(name, "needle");
        all.push_back(name);
    }
    read(all);
    const Paths found = search("needle", "notes");
    ASSERT_EQ(found.size(), 500u);
    EXPECT_EQ(found.back(), "notes/n499.txt");
    for (const std::string& path : all) EXPECT_TRUE(index->entry(tree.path(path))) << path;
}
