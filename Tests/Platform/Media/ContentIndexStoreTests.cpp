// The content index alone: what it keeps, what a lookup reads and answers,
// and how it treats its own files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Core/Files/FixtureTree.h"
#include "Map/SeededGenerator.h"
#include "Platform/ContentIndex.h"
#include "Platform/TextFingerprints.h"
#include "Platform/TextRows.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Paths = std::vector<std::string>;

class ContentIndexStoreTest : public ::testing::Test {
protected:
    FixtureTree cache;
    std::string indexPath = cache.path("Tesselwick/ContentIndex.sqlite");
    std::vector<std::string> logged;
    std::unique_ptr<ContentIndex> index = openIndex();

    std::unique_ptr<ContentIndex> openIndex() {
        return std::make_unique<ContentIndex>(indexPath, [this](std::string_view line) { logged.emplace_back(line); });
    }
    void keep(const std::string& path, const std::string& text) { index->storeFolded(path, stampFor(path), text); }
    static ContentIndex::Stamp stampFor(const std::string& path) {
        return {static_cast<std::int64_t>(path.size()), 1, 2, 3, 4};
    }
    Paths find(const std::string& needle, const Paths& folders = {"/board"}) {
        auto hits = index->find(needle, folders, CancelFlag());
        Paths paths;
        if (!hits) {
            ADD_FAILURE() << "the index gave no answer for a needle of " << needle.size() << " bytes";
            return paths;
        }
        for (const ContentIndex::Hit& hit : *hits) paths.push_back(hit.path);
        return paths;
    }
    // How many trigrams and fingerprints the index file holds, read while it is closed.
    int trigramsLeft() {
        index.reset();
        sqlite3* db = nullptr;
        sqlite3_open(indexPath.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE VIRTUAL TABLE temp.texts_vocabulary USING fts5vocab(main, trigrams, row);"
                     "CREATE VIRTUAL TABLE temp.fingerprints_vocabulary USING fts5vocab(main, fingerprints, row)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT (SELECT count(*) FROM temp.texts_vocabulary) + "
                           "(SELECT count(*) FROM temp.fingerprints_vocabulary)",
                           -1, &statement, nullptr);
        const int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }
    bool loggedLine(std::string_view part) const {
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    // Runs SQL on the index file while no ContentIndex has it open.
    void onClosedFile(const char* statements) {
        index.reset();
        std::filesystem::create_directories(std::filesystem::path(indexPath).parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(indexPath.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int status = sqlite3_exec(db, statements, nullptr, nullptr, &error);
        EXPECT_EQ(status, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
};

// Prose of random words, about `bytes` long.
std::string prose(SeededGenerator& random, std::size_t bytes) {
    static const char* const words[] = {"the",   "river", "of",      "slow",  "light",  "under", "an",   "old",
                                        "bridge", "where", "herons",  "stood", "waiting", "for",   "rain", "and",
                                        "quiet",  "boats", "drifted", "past",  "reeds",  "moss",  "stone", "wind"};
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        text += words[random.next(std::size(words))];
        text += random.next(12) == 0 ? ".\n" : " ";
    }
    return text;
}

// Words of random letters, about `bytes` long: a megabyte of them holds thousands of distinct trigrams.
std::string randomWords(SeededGenerator& random, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        for (std::uint64_t n = 2 + random.next(8); n > 0; --n) text += static_cast<char>('a' + random.next(26));
        text += ' ';
    }
    return text;
}

}  // namespace

// Each part of the stamp alone tells a kept version from the file now: the
// parts a copy can carry over (size, modification time) and those only the
// system sets (change time, inode, device).
TEST_F(ContentIndexStoreTest, EachPartOfTheStampAloneMakesAnEntryStale) {
    FixtureTree files;
    const std::string path = files.file("note.txt", "the heron waits");
    const ContentIndex::Stamp kept = *ContentIndex::Stamp::of(path);
    index->storeFolded(path, kept, "the heron waits");
    ASSERT_EQ(index->entry(path)->stamp, kept) << "every part comes back as it was kept";

    struct Part {
        const char* name;
        std::int64_t ContentIndex::Stamp::*field;
    };
    for (const Part& part : {Part{"size", &ContentIndex::Stamp::size}, Part{"modified", &ContentIndex::Stamp::modified},
                             Part{"changed", &ContentIndex::Stamp::changed}, Part{"inode", &ContentIndex::Stamp::inode},
                             Part{"device", &ContentIndex::Stamp::device}}) {
        ContentIndex::Stamp other = kept;
        other.*part.field += 1;
        EXPECT_NE(index->entry(path)->stamp, other) << part.name;
    }

    // Replacements a user makes that keep size and modification time.
    struct Replacement {
        const char* name;
        std::function<void()> replace;
    };
    auto sameTime = [&](const std::string& file) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {kept.modified / 1'000'000'000, kept.modified % 1'000'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    const Replacement replacements[] = {
        {"rewritten in place (tar x, rsync --inplace -t)",
         [&] {
             std::ofstream(path, std::ios::binary) << "the egret waits";
             sameTime(path);
         }},
        {"another file moved over it (cp -p, rsync -t)",
         [&] {
             const std::string other = files.file("other.tmp", "the egret rests");
             sameTime(other);
             std::filesystem::rename(other, path);
         }},
    };
    // Change times are coarse: the replacement waits until the clock they read has moved on.
    auto waitForALaterChangeTime = [&](std::int64_t than) {
        const std::string probe = files.file("probe.tmp");
        while (ContentIndex::Stamp::of(probe)->changed <= than) std::ofstream(probe, std::ios::app) << "x";
    };
    for (const Replacement& replacement : replacements) {
        SCOPED_TRACE(replacement.name);
        index->storeFolded(path, *ContentIndex::Stamp::of(path), "whatever it held");
        const ContentIndex::Stamp before = index->entry(path)->stamp;
        waitForALaterChangeTime(before.changed);
        replacement.replace();
        const ContentIndex::Stamp now = *ContentIndex::Stamp::of(path);
        ASSERT_EQ(now.size, before.size);
        ASSERT_EQ(now.modified, before.modified);
        EXPECT_NE(now.changed, before.changed);
        EXPECT_NE(now, before);
    }
    EXPECT_NE(ContentIndex::Stamp::of(path)->inode, kept.inode) << "the file moved over it is another";
}

// Needles as a user types them: two-character words of scripts whose
// characters take several bytes, and text that would mean something else as
// an FTS5 query, all answered as plain substrings.
TEST_F(ContentIndexStoreTest, ANeedleIsFoundAsAPlainSubstring) {
    const std::vector<std::pair<std::string, std::string>> notes = {
        {"/board/japanese.txt", "今日は東京へ行きます"},
        {"/board/kyoto.txt", "京都の東にある町"},
        {"/board/russian.txt", "он пришёл домой"},
        {"/board/pets.txt", "my cat or dog sleeps"},
        {"/board/pets-other.txt", "the dog and the cat"},
        {"/board/letters.txt", "take a AND b together"},
        {"/board/letters-other.txt", "a then b"},
        {"/board/quoted.txt", "she said \"quoted\" twice"},
        {"/board/quoted-other.txt", "quoted without marks"},
        {"/board/star.txt", "the x* operator"},
        {"/board/star-other.txt", "xylophone"},
        {"/board/near.txt", "call NEAR(a b) here"},
        {"/board/near-other.txt", "a b NEAR"},
        {"/board/column.txt", "set col:val now"},
        {"/board/column-other.txt", "val col"},
        {"/board/price.txt", "costs $5 (maybe less)"},
    };
    for (const auto& [path, text] : notes) keep(path, text);
    const char* needles[] = {"東京", "京都", "都の", "он", "шё", "cat or dog", "a AND b", "\"quoted\"", "x*",
                             "NEAR(a b)", "col:val", "$5 (may", "\"", "or"};
    for (const char* needle : needles) {
        Paths expected;
        for (const auto& [path, text] : notes) {
            if (text.find(needle) != std::string::npos) expected.push_back(path);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_FALSE(expected.empty()) << needle;
        EXPECT_EQ(find(needle), expected) << needle;
    }
    EXPECT_EQ(find("東都"), Paths{});
    EXPECT_EQ(find("шёл д"), Paths{"/board/russian.txt"});
}

// A lookup answers from the folders asked about alone, whichever way it reads:
// by trigrams or, for a needle too short for them, by the folders' texts.
TEST_F(ContentIndexStoreTest, OnlyFilesUnderTheFoldersAreAnswered) {
    for (const char* path : {"/r/a/b/x.txt", "/r/a/b/deeper/y.txt", "/r/a/bc/z.txt", "/r/a/b.txt", "/r/a/b-c/w.txt",
                             "/r/other/v.txt", "/r/a/bb.txt"})
        keep(path, "a heron by the river");
    for (const char* needle : {"heron", "he"}) {
        SCOPED_TRACE(needle);
        EXPECT_EQ(find(needle, {"/r/a/b"}), (Paths{"/r/a/b/deeper/y.txt", "/r/a/b/x.txt"}));
        EXPECT_EQ(find(needle, {"/r/a/b/"}), (Paths{"/r/a/b/deeper/y.txt", "/r/a/b/x.txt"}));
        EXPECT_EQ(find(needle, {"/r/a/b", "/r/a/b/deeper", "/r/other"}),
                  (Paths{"/r/a/b/deeper/y.txt", "/r/a/b/x.txt", "/r/other/v.txt"}))
            << "nested folders answer each file once";
        EXPECT_EQ(find(needle, {"/r/elsewhere"}), Paths{});
    }
}

// A needle nearly every text holds is answered from the first texts a walk of
// the folders meets: the folders in their order, names in plain text order,
// hidden entries and build folders passed over.
TEST_F(ContentIndexStoreTest, ACommonNeedleAnswersTheFirstHitsOfTheWalk) {
    Paths walked{"/w/b/a/long.txt", "/w/b/a/x.txt", "/w/b/a b/x.txt"};
    char name[32];
    for (int n = 0; n < 700; ++n) walked.push_back((std::snprintf(name, sizeof name, "/w/b/n%04d.txt", n), name));
    for (int n = 0; n < 600; ++n) walked.push_back((std::snprintf(name, sizeof name, "/w/a/m%04d.txt", n), name));
    for (const std::string& path : walked) keep(path, "a needle in the hay");
    // Long texts, which the walk reads only when the trigrams name them.
    std::string hay;
    while (hay.size() < (100 << 10)) hay += "hay and straw ";
    keep("/w/b/a/long.txt", hay + "a needle");
    keep("/w/b/a/longer.txt", hay + hay);
    for (const char* path : {"/w/b/.cache/x.txt", "/w/b/node_modules/y.txt", "/w/c/z.txt"}) keep(path, "needle");
    for (const std::size_t limit : {std::size_t(500), std::size_t(1000), std::size_t(5000)}) {
        const auto hits = index->find("needle", {"/w/b", "/w/a"}, CancelFlag(), limit);
        ASSERT_TRUE(hits);
        Paths paths;
        for (const ContentIndex::Hit& hit : *hits) paths.push_back(hit.path);
        EXPECT_EQ(paths, Paths(walked.begin(), walked.begin() + std::min(limit, walked.size()))) << limit;
    }
}

// Words common everywhere, the phrase in two texts far down the walk: found
// all the same once the walk reads only the texts the trigrams name.
TEST_F(ContentIndexStoreTest, ARarePhraseOfCommonWordsIsFoundFarDownTheWalk) {
    char name[32];
    for (int n = 0; n < 1100; ++n) keep((std::snprintf(name, sizeof name, "/p/c/n%04d.txt", n), name), "abcd bcde");
    keep("/p/z/one.txt", "an abcde");
    keep("/p/z/two.txt", "abcde too");
    const auto hits = index->find("abcde", {"/p"}, CancelFlag(), 500);
    ASSERT_TRUE(hits);
    ASSERT_EQ(hits->size(), 2u);
    EXPECT_EQ(hits->at(0).path, "/p/z/one.txt");
    EXPECT_EQ(hits->at(1).path, "/p/z/two.txt");
}

// The trigram tokenizer stops at NUL; what follows one is found all the same,
// a needle holding NUL matches only NUL, and dropping such a text drops all
// its trigrams.
TEST_F(ContentIndexStoreTest, TextAfterANulIsFound) {
    using namespace std::string_literals;
    keep("/board/nul.txt", "before\0after nul\0\0 end"s);
    keep("/board/plain.txt", "a nul end, later");
    const std::pair<std::string, Paths> cases[] = {
        {"after nul"s, {"/board/nul.txt"}},
        {"afte"s, {"/board/nul.txt"}},
        {"end"s, {"/board/nul.txt", "/board/plain.txt"}},
        {"re\0af"s, {"/board/nul.txt"}},
        {"\0\0"s, {"/board/nul.txt"}},
        {"l\0\0 e"s, {"/board/nul.txt"}},
        {"nul end"s, {"/board/plain.txt"}},
    };
    for (const auto& [needle, expected] : cases) EXPECT_EQ(find(needle), expected) << ::testing::PrintToString(needle);

    // Replacing and removing such a text leaves the trigram index whole.
    keep("/board/nul.txt", "now\0other words"s);
    EXPECT_EQ(find("after"), Paths{});
    EXPECT_EQ(find("other"), Paths{"/board/nul.txt"});
    index->remove({"/board/nul.txt"});
    EXPECT_EQ(find("other"), Paths{});
    index->remove({"/board/plain.txt"});
    EXPECT_EQ(trigramsLeft(), 0) << "what was dropped left trigrams behind";
}

// A long needle costs a bounded query: one or four megabytes pasted from an
// 8 MiB note find that note, SQLite needing little more than the note's text; the same
// megabyte changed in one place finds nothing, and a needle longer than any
// kept text is answered, the index going on.
TEST_F(ContentIndexStoreTest, LongNeedlesAreAnsweredRight) {
    SeededGenerator random(7);
    const std::string note = randomWords(random, ContentIndex::kMaxTextBytes - 64);
    keep("/board/long.txt", note);
    keep("/board/other.txt", prose(random, 200'000));
    for (const std::size_t length : {std::size_t(1) << 20, std::size_t(4) << 20}) {
        const sqlite3_int64 used = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        EXPECT_EQ(find(note.substr(3'000'000, length)), Paths{"/board/long.txt"}) << length;
        EXPECT_LT(sqlite3_memory_highwater(0) - used, 24 << 20) << "beyond the note's text read back";
    }
    const std::string needle = note.substr(3'000'000, 1 << 20);
    std::string changed = needle;
    changed[changed.size() / 2] = '#';
    EXPECT_EQ(find(changed), Paths{});
    EXPECT_EQ(find(note.substr(note.size() - 1000)), Paths{"/board/long.txt"});
    EXPECT_EQ(find(std::string(ContentIndex::kMaxTextBytes + 1, 'a')), Paths{});
    EXPECT_EQ(find("herons stood"), Paths{"/board/other.txt"});
    EXPECT_TRUE(index->isWorking());
}

// A long text is kept over several rows of fingerprints: a needle is found
// wherever it starts against the rows' edges, however long it is (one too
// short for fingerprints through the trigrams), and dropping the text drops
// every row.
TEST_F(ContentIndexStoreTest, ANeedleIsFoundAcrossTheRowsOfALongText) {
    SeededGenerator random(11);
    std::string text;
    while (text.size() < 3 * TextRows::kRowBytes + 500) text += randomWords(random, 40) + "\u00e9\U0001F600 ";
    keep("/board/long.txt", text);
    keep("/board/other.txt", randomWords(random, 5000));
    const std::size_t window = TextRows::kWindowBytes;
    int asked = 0;
    for (std::size_t edge = TextRows::kRowBytes; edge < text.size(); edge += TextRows::kRowBytes) {
        for (std::size_t start = edge - window - 3; start <= edge + 3; start += window / 8 + 1) {
            if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) continue;
            for (const std::size_t length : {TextFingerprints::kNeedleBytes - 1, TextFingerprints::kNeedleBytes,
                                             std::size_t(48), window / 2, window, 4 * window}) {
                const std::string needle = text.substr(start, length);
                ++asked;
                EXPECT_EQ(find(needle), Paths{"/board/long.txt"}) << start << " +" << length;
            }
        }
    }
    EXPECT_GT(asked, 60);
    index->remove({"/board/long.txt", "/board/other.txt"});
    EXPECT_EQ(trigramsLeft(), 0) << "what was dropped left trigrams behind";
}

// An index whose trigram blocks were damaged while closed is set aside at
// open, with a line in the log, and works again once files are read anew.
TEST_F(ContentIndexStoreTest, DamagedTrigramsAreFoundAtOpen) {
    for (const char* blocks : {"trigrams_data", "fingerprints_data"}) {
        SCOPED_TRACE(blocks);
        SeededGenerator random(3);
        for (int n = 0; n < 40; ++n) keep("/board/note-" + std::to_string(n) + ".txt", prose(random, 4000));
        keep("/board/long.txt", prose(random, 3 * TextRows::kRowBytes));
        keep("/board/heron.txt", "a grey heronry");
        onClosedFile(("UPDATE " + std::string(blocks) + " SET block = zeroblob(length(block)) WHERE id > 10").c_str());
        logged.clear();
        index = openIndex();
        EXPECT_TRUE(index->isWorking());
        EXPECT_TRUE(loggedLine("set aside")) << ::testing::PrintToString(logged);
        EXPECT_TRUE(std::filesystem::exists(indexPath + ".damaged"));
        EXPECT_FALSE(index->entry("/board/heron.txt"));
        keep("/board/heron.txt", "a grey heronry");
        EXPECT_EQ(find("heronry"), Paths{"/board/heron.txt"});
        index.reset();
        std::filesystem::remove_all(std::filesystem::path(indexPath).parent_path());
        index = openIndex();
    }
}

// An index an older version made is a cache: replaced, with a line in the log.
TEST_F(ContentIndexStoreTest, AnOlderVersionsIndexIsReplaced) {
    index.reset();
    std::filesystem::remove(indexPath);
    onClosedFile(
        "CREATE TABLE files (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
        "modified INTEGER NOT NULL, has_text INTEGER NOT NULL);"
        "INSERT INTO files VALUES (1, '/board/old.txt', 3, 4, 1);"
        "PRAGMA application_id = 1415005016; PRAGMA user_version = 1;");
    index = openIndex();
    EXPECT_TRUE(index->isWorking());
    EXPECT_TRUE(loggedLine("older version")) << ::testing::PrintToString(logged);
    EXPECT_FALSE(index->entry("/board/old.txt"));
    keep("/board/new.txt", "a heron");
    EXPECT_EQ(find("heron"), Paths{"/board/new.txt"});
}

// Running out of memory in one query costs that query alone.
TEST_F(ContentIndexStoreTest, OutOfMemoryInOneQueryLeavesTheIndexWorking) {
    SeededGenerator random(5);
    const std::string note = prose(random, 6 << 20);
    keep("/board/long.txt", note);
    ASSERT_EQ(find("herons"), Paths{"/board/long.txt"});
    // Reading the note's text back takes more than SQLite may have now.
    const sqlite3_int64 before = sqlite3_hard_heap_limit64(-1);
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + (1 << 20));
    const auto starved = index->find("herons", {"/board"}, CancelFlag());
    sqlite3_hard_heap_limit64(before);
    EXPECT_FALSE(starved);
    EXPECT_TRUE(index->isWorking());
    EXPECT_FALSE(loggedLine("stopped")) << ::testing::PrintToString(logged);
    EXPECT_EQ(find("herons"), Paths{"/board/long.txt"});
}

// The write-ahead log is cut back after a large store, and nothing is left
// beside the index once it is closed.
TEST_F(ContentIndexStoreTest, TheLogStaysSmallAndGoesWithTheIndex) {
    SeededGenerator random(9);
    keep("/board/long.txt", prose(random, ContentIndex::kMaxTextBytes - 64));
    for (int n = 0; n < 3; ++n) keep("/board/note-" + std::to_string(n) + ".txt", prose(random, 2000));
    ASSERT_TRUE(std::filesystem::exists(indexPath + "-wal"));
    EXPECT_LE(std::filesystem::file_size(indexPath + "-wal"), 4u << 20);
    index.reset();
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(indexPath + suffix)) << suffix;
    EXPECT_TRUE(std::filesystem::exists(indexPath));

    index = openIndex();
    EXPECT_EQ(find("the "), (Paths{"/board/long.txt", "/board/note-0.txt", "/board/note-1.txt", "/board/note-2.txt"}));
    index->close();
    for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(indexPath + suffix)) << suffix;
    EXPECT_FALSE(index->isWorking());
    EXPECT_FALSE(loggedLine("stopped")) << "a closed index is not a failed one";
}
