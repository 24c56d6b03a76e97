/*
 * Runs ArchiveEngine::extract and ArchiveEngine::write on real files in a temporary folder and
 * checks the resulting trees, messages and exceptions. The fixture turns refusals into text:
 * extractFailure() and writeFailure() return a VarnelError's message, or a marker such as
 * `(extracted)` on success, so tables of cases can compare strings. Other exceptions pass through
 * and are expected by type. extractFailure() unpacks into `out` and doesn't clear it first, so
 * tests that need a fresh one remove it between calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "ArchiveFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/ArchiveEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::FixtureEntry;
using testing::FixtureFormat;
using testing::readFile;
using testing::TempFolderTest;
using Tree = std::map<std::string, std::string>;  // relative path → contents, folders end in "/"

class ArchiveEngineTest : public TempFolderTest {
protected:
    std::filesystem::path archive(const std::vector<FixtureEntry>& entries, FixtureFormat format = FixtureFormat::tar,
                                  const std::string& name = "fixture.tar") {
        auto path = root / name;
        testing::writeFixtureArchive(path, format, entries);
        return path;
    }
    std::string extractFailure(const std::filesystem::path& path, const ArchiveLimits& limits = {}) {
        try {
            ArchiveEngine::extract(path, root / "out", control, limits);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "(extracted)";
    }
    std::string writeFailure(const std::filesystem::path& folder, const std::string& output,
                             const ArchiveLimits& limits = {}) {
        try {
            ArchiveEngine::write(folder, root / output, control, limits);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "(written)";
    }
    Tree tree(const std::filesystem::path& folder) const {
        Tree result;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            auto relative = std::filesystem::relative(entry.path(), folder).string();
            if (entry.is_directory()) {
                // The trailing slash keeps an empty folder apart from an empty file, as both map
                // to an empty text.
                result[relative + "/"] = "";
            } else {
                result[relative] = readFile(entry.path());
            }
        }
        return result;
    }
    std::size_t fileCount(const std::filesystem::path& folder) const {
        auto walk = std::filesystem::recursive_directory_iterator(folder);
        return static_cast<std::size_t>(std::count_if(begin(walk), end(walk), [](const auto& e) { return e.is_regular_file(); }));
    }

    // For the calls that aren't meant to be cancelled; tests of cancelling make a JobControl of
    // their own.
    JobControl control;
};

TEST_F(ArchiveEngineTest, ExtractRefusesWhatItMustNot) {
    const FixtureEntry a{"a.txt", AE_IFREG, "a"};
    struct Case {
        const char* label;
        std::vector<FixtureEntry> entries;
        FixtureFormat format;
        std::string message;
    };
    // The link cases put a.txt first, so the target is there and the link itself is what gets
    // refused. Paths are refused for climbing above the destination, even after a detour such as
    // `a/../../x`, for starting at the root, or for a drive-like `C:` prefix. The last two cases
    // repeat a path, once as a second file and once as a file over a folder.
    const Case cases[] = {
        {"empty tar", {}, FixtureFormat::tar, texts::kArchiveEmpty},
        {"symbolic link", {a, {"l", AE_IFLNK, "", "a.txt"}}, FixtureFormat::tar, texts::kLinksRefused},
        {"hard link", {a, {"h", AE_IFREG, "", "", "a.txt"}}, FixtureFormat::tar, texts::kLinksRefused},
        {"zip link inside", {a, {"l", AE_IFLNK, "", "a.txt"}}, FixtureFormat::zip, texts::kLinksRefused},
        {"fifo", {{"pipe", AE_IFIFO}}, FixtureFormat::tar, texts::kSpecialFile},
        {"device", {{"dev", AE_IFCHR}}, FixtureFormat::tar, texts::kSpecialFile},
        {"parent", {{"../x", AE_IFREG, "x"}}, FixtureFormat::tar, texts::kUnsafeArchivePath},
        {"nested parent", {{"a/../../x", AE_IFREG, "x"}}, FixtureFormat::tgz, texts::kUnsafeArchivePath},
        {"absolute", {{"/etc/x", AE_IFREG, "x"}}, FixtureFormat::tar, texts::kUnsafeArchivePath},
        {"drive", {{"C:x", AE_IFREG, "x"}}, FixtureFormat::zip, texts::kUnsafeArchivePath},
        {"same file twice", {a, a}, FixtureFormat::tar, texts::kDuplicatePaths},
        {"file over folder", {{"d", AE_IFDIR}, {"d", AE_IFREG, "x"}}, FixtureFormat::tar, texts::kDuplicatePaths},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root / "out");
        // The name `case.archive` gives no hint of the format, so extraction has to tell tar, tgz
        // and zip apart by their contents.
        EXPECT_EQ(extractFailure(archive(c.entries, c.format, "case.archive")), c.message) << c.label;
    }
    // A file of that name may already exist, so only one holding the fixture's `x` counts as an
    // escape.
    EXPECT_FALSE(std::filesystem::exists("/etc/x") && readFile("/etc/x") == "x");
    // Taken from `out`, both `../x` and `a/../../x` would land here.
    EXPECT_FALSE(std::filesystem::exists(root / "x"));
}

TEST_F(ArchiveEngineTest, ExtractReportsLibraryErrors) {
    std::string missing = extractFailure(root / "missing.tar");
    EXPECT_NE(missing, "(extracted)");
    EXPECT_FALSE(missing.empty());
    // A gzip stream cut short fails while its data is read.
    auto whole = archive({{"big.bin", AE_IFREG, std::string(200'000, 'q') + "tail"}}, FixtureFormat::tgz, "whole.tgz");
    std::string bytes = readFile(whole);
    file("cut.tgz", bytes.substr(0, bytes.size() / 2));
    std::string cut = extractFailure(root / "cut.tgz");
    EXPECT_NE(cut, "(extracted)");
    EXPECT_FALSE(cut.empty());
}

TEST_F(ArchiveEngineTest, ExtractWritesFoldersAndFilesAndSkipsTheDotEntry) {
    // `d` and `d/` name one folder, and a folder entry given twice is accepted, unlike a repeated
    // file. Backslashes act as separators, so the deep file also brings the unlisted folder `d/e`.
    auto path = archive({{"./", AE_IFDIR}, {"./a.txt", AE_IFREG, "alpha"}, {"d", AE_IFDIR}, {"d/", AE_IFDIR},
                         {"d\\e\\f.txt", AE_IFREG, "deep"}, {"é.txt", AE_IFREG, "accent"}, {"empty", AE_IFREG}});
    ArchiveEngine::extract(path, root / "out" / "nested", control);
    EXPECT_EQ(tree(root / "out" / "nested"), (Tree{{"a.txt", "alpha"},
                                                   {"d/", ""},
                                                   {"d/e/", ""},
                                                   {"d/e/f.txt", "deep"},
                                                   {"é.txt", "accent"},
                                                   {"empty", ""}}));
    // The skipped "./" still counts as an entry.
    EXPECT_EQ(extractFailure(archive({{"./", AE_IFDIR}, {"a", AE_IFREG, "x"}}), {.entries = 1}),
              texts::kTooManyEntries);
    // A lone `./` is an entry too, so the archive isn't reported as empty.
    EXPECT_NE(extractFailure(archive({{"./", AE_IFDIR}})), texts::kArchiveEmpty);
}

TEST_F(ArchiveEngineTest, LoneGzipTakesTheArchivesNameWithoutItsLastExtension) {
    folder("in");
    file("in/notes.txt", "some notes\n");
    ArchiveEngine::write(root / "in", root / "notes.txt.gz", control);
    // notes.txt.gz loses `.gz` and unpacks as notes.txt at the top of `out`, with no `in` folder
    // around it.
    ArchiveEngine::extract(root / "notes.txt.gz", root / "out", control);
    EXPECT_EQ(tree(root / "out"), (Tree{{"notes.txt", "some notes\n"}}));
}

TEST_F(ArchiveEngineTest, EntryLimitAllowsTenThousand) {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 10'000; ++i) entries.push_back({"f" + std::to_string(i), AE_IFREG});
    // Goes to `ok`, so the count in `out` below comes from the refused run alone.
    ArchiveEngine::extract(archive(entries), root / "ok", control);
    EXPECT_EQ(fileCount(root / "ok"), 10'000u);
    entries.push_back({"one-more", AE_IFREG});
    EXPECT_EQ(extractFailure(archive(entries)), texts::kTooManyEntries);
    EXPECT_EQ(fileCount(root / "out"), 10'000u) << "the first 10,000 were written";
}

TEST_F(ArchiveEngineTest, SizeLimitsApplyToDeclaredAndUnpackedBytes) {
    file("huge.tar", testing::tarDeclaringSize("huge.bin", 2'000'000'001ULL));
    // One byte above 2,000,000,000 is refused on the declared size. Exactly that size gets past
    // this check; how the extraction then ends is left open.
    EXPECT_EQ(extractFailure(root / "huge.tar"), texts::kEntryTooLarge);
    file("fits.tar", testing::tarDeclaringSize("fits.bin", 2'000'000'000ULL));
    EXPECT_NE(extractFailure(root / "fits.tar"), texts::kEntryTooLarge);

    auto two = archive({{"first", AE_IFREG, std::string(600, 'a')}, {"second", AE_IFREG, std::string(401, 'b')}});
    // 600 + 401 = 1001 bytes, so the second file goes over 1000 while the first fits. A limit of
    // 1001 is reached but not passed, which is allowed.
    EXPECT_EQ(extractFailure(two, {.unpackedBytes = 1000}), texts::kUnpackedTooLarge);
    EXPECT_EQ(readFile(root / "out" / "first"), std::string(600, 'a')) << "earlier files stay";
    std::filesystem::remove_all(root / "out");
    EXPECT_EQ(extractFailure(two, {.unpackedBytes = 1001}), "(extracted)");
}

TEST_F(ArchiveEngineTest, ExpansionIsCappedRelativeToTheArchiveSize) {
    auto bomb = archive({{"zeros", AE_IFREG, std::string(4'000'000, '\0')}}, FixtureFormat::tgz, "bomb.tgz");
    auto size = static_cast<std::int64_t>(std::filesystem::file_size(bomb));
    ASSERT_LT(size * 100, 4'000'000) << "the fixture compresses well";
    // The content is above both the floor and 100 times the archive's size, which the assertion
    // before makes sure of, so it is refused. With the floor at exactly 4,000,000 the same archive
    // passes, though the ratio is still exceeded.
    EXPECT_EQ(extractFailure(bomb, {.expansionFloor = 1'000'000, .expansionRatio = 100}), texts::kExpandsTooMuch);
    std::filesystem::remove_all(root / "out");
    EXPECT_EQ(extractFailure(bomb, {.expansionFloor = 4'000'000, .expansionRatio = 100}), "(extracted)");
    std::filesystem::remove_all(root / "out");
    EXPECT_EQ(extractFailure(bomb), "(extracted)") << "the default floor is 100 MB";
}

TEST_F(ArchiveEngineTest, ExtractStopsWhenCancelledAndPassesFileSystemErrors) {
    auto path = archive({{"a", AE_IFREG, "x"}});
    JobControl cancelled;
    cancelled.cancel();
    EXPECT_THROW(ArchiveEngine::extract(path, root / "out", cancelled), CancellationError);
    file("blocker", "a file where a folder should go");
    // File system errors keep their own type instead of becoming a VarnelError; here a plain file
    // stands where a parent folder is needed.
    EXPECT_THROW(ArchiveEngine::extract(path, root / "blocker" / "out", control), std::filesystem::filesystem_error);
    // A folder entry where the archive already made a file.
    auto clash = archive({{"a", AE_IFREG, "x"}, {"a/b", AE_IFREG, "y"}});
    EXPECT_THROW(ArchiveEngine::extract(clash, root / "clash", control), std::filesystem::filesystem_error);
}

TEST_F(ArchiveEngineTest, ExtractNeverFollowsALinkInTheDestination) {
    folder("outside");
    folder("out");
    std::filesystem::create_directory_symlink(root / "outside", root / "out" / "d");
    auto path = archive({{"d/escape.txt", AE_IFREG, "x"}});
    // Following the link would write `outside/escape.txt`, beyond the destination.
    EXPECT_THROW(ArchiveEngine::extract(path, root / "out", control), std::filesystem::filesystem_error);
    EXPECT_FALSE(std::filesystem::exists(root / "outside" / "escape.txt"));
}

TEST_F(ArchiveEngineTest, EveryOutputFormatReadsBack) {
    folder("in/sub/deeper");
    file("in/sub/b.txt", "bee");
    file("in/sub-x", "hyphen");
    file("in/é/c:d.txt", std::string(100'000, 'c'));
    file("in/.hidden", "h");
    // Taken before any output exists, and the outputs go beside `in`, so none ends up in its own
    // input. The tree holds an empty folder, `sub/deeper`, and a colon below the top level, which
    // must both survive the round trip.
    const Tree expected = tree(root / "in");
    for (const char* output : {"out.zip", "out.tar", "out.tgz", "out.ZIP"}) {
        ArchiveEngine::write(root / "in", root / output, control);
        ArchiveEngine::extract(root / output, root / (std::string(output) + ".back"), control);
        EXPECT_EQ(tree(root / (std::string(output) + ".back")), expected) << output;
    }
    int format = 0;
    auto entries = testing::listArchive(root / "out.ZIP", &format);
    EXPECT_EQ(format & ARCHIVE_FORMAT_BASE_MASK, ARCHIVE_FORMAT_TAR) << "the extension is compared exactly";
    testing::listArchive(root / "out.zip", &format);
    EXPECT_EQ(format & ARCHIVE_FORMAT_BASE_MASK, ARCHIVE_FORMAT_ZIP);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        std::string name = entry.path;
        if (name.ends_with('/')) name.pop_back();
        names.push_back(name);
        EXPECT_EQ(entry.permissions, entry.type == AE_IFDIR ? 0755 : 0644) << name;
    }
    // Entries are ordered by the bytes of the whole path: `-` comes before `/`, so `sub-x` stands
    // between `sub` and `sub/b.txt`, and `é` follows the ASCII names.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "sub", "sub-x", "sub/b.txt", "sub/deeper", "é",
                                               "é/c:d.txt"}));
}

TEST_F(ArchiveEngineTest, WriteRefusesWhatItMustNot) {
    folder("empty");
    file("only-fifo/.keep-out", "");
    std::filesystem::remove(root / "only-fifo/.keep-out");
    ::mkfifo((root / "only-fifo/pipe").c_str(), 0600);
    // The link sits one folder down, so a look at the top level alone would miss it.
    file("linked/deep/a.txt", "a");
    std::filesystem::create_symlink("a.txt", root / "linked/deep/link");
    file("two/a", "a");
    file("two/b", "b");
    folder("subfolder/inner");
    file("colon/a:b", "x");
    file("deep-colon/sub/a:b", "x");
    // 5 + 6 = 11 bytes in 2 items: limits of 10 bytes or 1 item refuse, exactly 11 and 2 pass.
    file("three/a", "12345");
    file("three/b", "123456");
    file("plain", "not a folder");
    struct Case {
        const char* folder;
        const char* output;
        ArchiveLimits limits;
        std::string message;
    };
    // `a:b` at the top level has the same shape as the drive path `C:x` and is refused; under
    // `sub` the same name is accepted. A gz output holds one file, so two files, or a subfolder
    // without any, are turned down.
    const Case cases[] = {
        {"empty", "o.zip", {}, texts::kNothingToArchive},
        {"only-fifo", "o.zip", {}, texts::kNothingToArchive},
        {"linked", "o.zip", {}, texts::kFolderHasLinks},
        {"two", "o.gz", {}, texts::kGzipOneFile},
        {"subfolder", "o.gz", {}, texts::kGzipOneFile},
        {"colon", "o.tar", {}, texts::kUnsafeArchivePath},
        {"deep-colon", "o2.tar", {}, "(written)"},
        {"three", "o.zip", {.writtenItems = 1}, texts::kCreationLimit},
        {"three", "o.zip", {.packedBytes = 10}, texts::kCreationLimit},
        {"three", "o3.zip", {.writtenItems = 2, .packedBytes = 11}, "(written)"},
        {"plain", "o.zip", {}, texts::kFolderUnreadable},
    };
    for (const auto& c : cases) EXPECT_EQ(writeFailure(root / c.folder, c.output, c.limits), c.message) << c.folder;
    JobControl cancelled;
    cancelled.cancel();
    EXPECT_THROW(ArchiveEngine::write(root / "two", root / "c.zip", cancelled), CancellationError);
    // A missing folder raises a file system error, whereas a path that is a file, as `plain`
    // above, gives the engine's own message.
    EXPECT_THROW(ArchiveEngine::write(root / "missing", root / "m.zip", control), std::filesystem::filesystem_error);
}

TEST_F(ArchiveEngineTest, WriteCountsFoldersTowardTheItemLimit) {
    // 9,999 files and the folders `a` and `b` make 10,001 items, one over the limit; the top
    // folder isn't counted. Odd numbers go to `a`, so removing `a/1` leaves 10,000, which is
    // allowed.
    for (int i = 0; i < 9'999; ++i) file((i % 2 ? "many/a/" : "many/b/") + std::to_string(i), "");
    EXPECT_EQ(writeFailure(root / "many", "many.zip"), texts::kCreationLimit);
    std::filesystem::remove(root / "many/a/1");
    EXPECT_EQ(writeFailure(root / "many", "many.tar"), "(written)");
}

}  // namespace
}  // namespace varnel
