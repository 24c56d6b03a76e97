/*
 * Scans small folder trees built on disk and checks which entries come back, in what order and
 * with which flags. A test fills a FixtureTree, passes its root to scan, which pairs a new
 * SourceFolder with a new FolderScanner and a real LocalFileInfoReader, and mostly compares the
 * result as paths relative to the root. Nothing is shared between tests except these two helpers.
 * Two tests skip themselves where the system cannot set up their condition.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "Core/Files/FixtureTree.h"
#include "Files/FolderScanner.h"
#include "Platform/LocalFileInfoReader.h"

using namespace tesselwick;
using tesselwick::testing::FixtureTree;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The default limit is far above the number of entries in these trees, so truncation shows only in
// tests that pass their own limit.
FolderScanner::Result scan(const std::string& path, bool includeSubfolders, std::int64_t limit = 20000) {
    SourceFolder folder{UUID::random(), path, std::nullopt, includeSubfolders};
    return FolderScanner{limit}.scan(folder, LocalFileInfoReader());
}

// Paths below the root, in scan order.
std::vector<std::string> relativePaths(const FixtureTree& tree, const FolderScanner::Result& result) {
    std::vector<std::string> paths;
    // The extra 1 drops the slash after the root: with root "/t", "/t/sub/b.txt" becomes
    // "sub/b.txt". This needs a root without a trailing slash and file paths that begin with it.
    for (const auto& info : result.files) paths.push_back(info.path.substr(tree.root().size() + 1));
    return paths;
}

}  // namespace

TEST(FolderScannerTest, RecursiveLimitCountsFilesNotFolders) {
    FixtureTree tree;
    tree.file("a.txt");
    tree.file("sub/b.txt");
    tree.file("sub/deeper/c.txt");
    tree.folder("empty");

    // The tree has six entries but three files. A limit of 3 is therefore met exactly, and meeting
    // it is not truncation; if sub, deeper or empty took a place, c.txt would be cut off.
    auto exact = scan(tree.root(), true, 3);
    EXPECT_EQ(exact.files.size(), 3u);
    EXPECT_FALSE(exact.truncated);
    EXPECT_TRUE(exact.accessible);

    auto cut = scan(tree.root(), true, 2);
    EXPECT_THAT(relativePaths(tree, cut), ElementsAre("a.txt", "sub/b.txt"));
    EXPECT_TRUE(cut.truncated);

    // A limit of 0 is a real limit, not "no limit": nothing is listed, and truncated is set
    // because files were left out.
    auto none = scan(tree.root(), true, 0);
    EXPECT_THAT(none.files, IsEmpty());
    EXPECT_TRUE(none.truncated);
}

TEST(FolderScannerTest, TopLevelLimitCountsEveryEntryInNameOrder) {
    FixtureTree tree;
    tree.file("b.txt");
    tree.file("B.txt");
    tree.file("a.txt");
    tree.file("sub/inside.txt");

    // Without subfolders the folder sub is itself an entry and uses one of the four places, while
    // inside.txt is not listed. Names sort by byte value, so "B.txt" comes before "a.txt".
    auto whole = scan(tree.root(), false, 4);
    EXPECT_THAT(relativePaths(tree, whole), ElementsAre("B.txt", "a.txt", "b.txt", "sub"));
    EXPECT_FALSE(whole.truncated);
    EXPECT_EQ(whole.files[3].category, FileCategory::folder);
    EXPECT_TRUE(whole.files[3].isDirectory);

    // One place fewer drops sub, the last name in order.
    auto cut = scan(tree.root(), false, 3);
    EXPECT_THAT(relativePaths(tree, cut), ElementsAre("B.txt", "a.txt", "b.txt"));
    EXPECT_TRUE(cut.truncated);
}

TEST(FolderScannerTest, RecursiveOrderIsFixedAndATruncatedScanKeepsItsPrefix) {
    FixtureTree tree;
    for (const char* name : {"z.txt", "M/2.txt", "M/10.txt", "a/x.txt", "a/B/y.txt", "Z.txt", "a.txt"}) {
        tree.file(name);
    }
    // Names are ordered within each folder and a folder is walked at its own place. "10.txt"
    // precedes "2.txt" because digits are compared as text. Folder a comes before a.txt because
    // "a" is the shorter name; sorting whole paths would reverse them, since '.' is less than '/'.
    auto whole = scan(tree.root(), true);
    EXPECT_THAT(relativePaths(tree, whole),
                ElementsAre("M/10.txt", "M/2.txt", "Z.txt", "a/B/y.txt", "a/x.txt", "a.txt", "z.txt"));
    // Each limit from 0 to the full 7 files must give the first entries of the whole scan, so a
    // cut result is stable and not an arbitrary selection. Only limit 7 leaves nothing out.
    for (std::int64_t limit = 0; limit <= 7; ++limit) {
        auto cut = scan(tree.root(), true, limit);
        EXPECT_TRUE(std::equal(cut.files.begin(), cut.files.end(), whole.files.begin())) << limit;
        EXPECT_EQ(cut.truncated, limit < 7) << limit;
    }
}

TEST(FolderScannerTest, SkippedFolderNamesAtAnyDepthButNotOtherCapitals) {
    FixtureTree tree;
    // Names come from the scanner's own list, so a name added there is covered here too. Each is
    // planted at the top and two folders down.
    for (std::string_view skipped : FolderScanner::kSkippedDirectoryNames) {
        tree.file(std::string(skipped) + "/top.txt");
        tree.file("deep/er/" + std::string(skipped) + "/inner.txt");
    }
    tree.file("Build/kept.txt");
    tree.file("deep/Target/kept.txt");
    tree.file("src/build");  // a file named build is listed

    // None of the top.txt or inner.txt files may appear. "Build" and "Target" are walked because
    // the names are compared with their capitals.
    EXPECT_THAT(relativePaths(tree, scan(tree.root(), true)),
                ElementsAre("Build/kept.txt", "deep/Target/kept.txt", "src/build"));
}

TEST(FolderScannerTest, HiddenEntriesAreLeftOutInBothModes) {
    FixtureTree tree;
    tree.file(".hidden.txt");
    tree.file(".config/settings.json");
    tree.file("shown/.secret");
    tree.file("shown/visible.txt");
    tree.file("plain.txt");

    // A hidden folder takes its contents with it: settings.json has a plain name but lies under
    // .config. The recursive scan also drops .secret inside a visible folder.
    EXPECT_THAT(relativePaths(tree, scan(tree.root(), true)), ElementsAre("plain.txt", "shown/visible.txt"));
    EXPECT_THAT(relativePaths(tree, scan(tree.root(), false)), ElementsAre("plain.txt", "shown"));
}

TEST(FolderScannerTest, SymbolicLinksToFoldersAreListedButNeverFollowed) {
    // A second tree outside the scanned one gives the link a target whose file would show up as
    // escape/private.txt if the link were followed.
    FixtureTree outside;
    outside.file("private.txt");
    FixtureTree tree;
    tree.file("real/a.txt");
    tree.symlink(outside.root(), "escape");
    tree.symlink("..", "real/loop");  // would cycle forever if followed
    tree.symlink(tree.root(), "self");

    auto result = scan(tree.root(), true);
    EXPECT_THAT(relativePaths(tree, result), ElementsAre("escape", "real/a.txt", "real/loop", "self"));
    // The entries describe the link and not its target, so isDirectory is false although all three
    // links lead to folders. The one regular file is passed over.
    for (const auto& info : result.files) {
        if (info.name == "a.txt") continue;
        EXPECT_FALSE(info.isDirectory) << info.name;
        EXPECT_EQ(info.category, FileCategory::other) << info.name;
        EXPECT_EQ(info.typeIdentifier, "public.symlink") << info.name;
    }
}

TEST(FolderScannerTest, PackagesAreOneEntryAndTheirContentsAreNotWalked) {
    FixtureTree tree;
    tree.file("Tool.app/Contents/Info.plist");
    tree.file("Notes.rtfd/TXT.rtf");
    tree.file("folder.with.dots/inside.txt");

    // Even a recursive scan gives a package as a single entry, so Info.plist and TXT.rtf are
    // missing from the list. Dots in a name are not enough to make a package: folder.with.dots is
    // walked like any other folder.
    auto result = scan(tree.root(), true);
    EXPECT_THAT(relativePaths(tree, result), ElementsAre("Notes.rtfd", "Tool.app", "folder.with.dots/inside.txt"));
    EXPECT_TRUE(result.files[0].isPackage);
    EXPECT_EQ(result.files[0].category, FileCategory::document);
    EXPECT_EQ(result.files[1].category, FileCategory::application);
    EXPECT_EQ(result.files[1].size, 0);
}

TEST(FolderScannerTest, MissingOrNonFolderPathIsNotAccessible) {
    FixtureTree tree;
    const std::string file = tree.file("plain.txt");
    // One path names nothing and the other names a regular file. Both end as not accessible in
    // either mode, and truncated stays false because no limit was reached.
    for (const std::string& path : {tree.path("gone"), file}) {
        for (bool recursive : {true, false}) {
            auto result = scan(path, recursive);
            EXPECT_FALSE(result.accessible) << path;
            EXPECT_FALSE(result.truncated);
            EXPECT_THAT(result.files, IsEmpty());
        }
    }
    // With its only file removed the root is an empty folder, which must stay distinct from an
    // inaccessible one: both have no files, and only the flag tells them apart.
    std::filesystem::remove(file);
    auto empty = scan(tree.root(), false);
    EXPECT_TRUE(empty.accessible);
    EXPECT_THAT(empty.files, IsEmpty());
}

TEST(FolderScannerTest, AFifoNamedLikeAnImageDoesNotBlock) {
    FixtureTree tree;
    // Opening a FIFO to read waits for a writer, so trying to read an image size from this one
    // would hang the test. It must still be listed, with no pixel size.
    tree.fifo("x.jpg");
    tree.file("y.txt");
    auto result = scan(tree.root(), true);
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].name, "x.jpg");
    EXPECT_FALSE(result.files[0].pixelSize.has_value());
}

TEST(FolderScannerTest, UnreadableSubfoldersArePassedOver) {
    // Root can read a folder whatever its permission bits say, so inside.txt would be listed and
    // the check would fail.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    FixtureTree tree;
    tree.file("locked/inside.txt");
    tree.file("open.txt");
    std::filesystem::permissions(tree.path("locked"), std::filesystem::perms::none);
    auto result = scan(tree.root(), true);
    // Access is given back before the checks, because a folder without permissions cannot have its
    // contents removed.
    std::filesystem::permissions(tree.path("locked"), std::filesystem::perms::owner_all);
    EXPECT_THAT(relativePaths(tree, result), ElementsAre("open.txt"));
    // The flag speaks for the root alone; a locked subfolder costs only its own contents.
    EXPECT_TRUE(result.accessible);
}

TEST(FolderScannerTest, EntriesCarryTheirAttributesAndTags) {
    FixtureTree tree;
    const std::string path = tree.file("sub/notes.md", "hello");
    const std::string tags = "Blue,Green";
    // The tags are stored as one comma-separated attribute value. Not every file system takes user
    // attributes, and there the test is skipped rather than failed.
    if (setxattr(path.c_str(), "user.xdg.tags", tags.data(), tags.size(), 0) != 0) {
        GTEST_SKIP() << "user extended attributes unsupported here";
    }
    auto result = scan(tree.root(), true);
    ASSERT_EQ(result.files.size(), 1u);
    const FileInfo& info = result.files[0];
    EXPECT_EQ(info.path, path);
    // Only the last component of the parent is given, not its full path.
    EXPECT_EQ(info.parentFolder(), "sub");
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.category, FileCategory::text);
    EXPECT_EQ(info.tags, (std::vector<std::string>{"Blue", "Green"}));
    // A scan must report exactly what the reader gives when asked for the same path directly.
    EXPECT_EQ(info, *LocalFileInfoReader().read(path));
}
