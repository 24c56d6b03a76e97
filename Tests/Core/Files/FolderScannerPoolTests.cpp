/*
 * Checks that scanning a folder with helper threads gives the same result as scanning it without
 * them. Most tests build a tree on disk, scan it with zero helpers as the reference, then scan
 * again with helpers and compare files, order and flags. Two substitute readers wrap the real one
 * to force situations that timing would rarely produce: a folder replaced during the walk, and
 * reads that fail on helper threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "Core/Files/FixtureTree.h"
#include "Files/FolderScanner.h"
#include "Platform/LocalFileInfoReader.h"

using namespace tesselwick;
using tesselwick::testing::FixtureTree;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Zero helpers gives the serial reference scan. The default limit is far above the size of the
// trees built here, so nothing is cut unless a test passes its own.
FolderScanner::Result scan(const std::string& path, const FileInfoReader& reader, int helpers,
                           std::int64_t limit = 20000) {
    SourceFolder folder{UUID::random(), path, std::nullopt, true};
    return FolderScanner{limit}.scan(folder, reader, helpers);
}

std::vector<std::string> pathsOf(const FolderScanner::Result& result) {
    std::vector<std::string> paths;
    for (const auto& info : result.files) paths.push_back(info.path);
    return paths;
}

// Paths are compared first because a mismatch there shows which file is missing or out of place.
// The full comparison then covers the remaining fields.
void expectSameScan(const FolderScanner::Result& serial, const FolderScanner::Result& pooled,
                    const std::string& what) {
    EXPECT_EQ(pathsOf(pooled), pathsOf(serial)) << what;
    EXPECT_TRUE(pooled.files == serial.files) << what;  // every field, in order
    EXPECT_EQ(pooled.truncated, serial.truncated) << what;
    EXPECT_EQ(pooled.accessible, serial.accessible) << what;
}

// Far more folders than helpers, at several depths and of uneven sizes, with
// every kind of entry the walk treats specially.
void makeWideTree(const FixtureTree& tree) {
    for (int top = 0; top < 12; ++top) {
        const std::string group = "group " + std::to_string(top);
        // Gives one to four parts per group, 30 over the twelve groups, which is well above the
        // largest helper count of 8.
        for (int part = 0; part < (top % 4) + 1; ++part) {
            const std::string folder = group + "/part " + std::to_string(part);
            // Yields 3 to 13 files per part. Group 3, part 1 gives (21 + 5) % 11 = 4, so 7 files.
            for (int file = 0; file < 3 + (top * 7 + part * 5) % 11; ++file) {
                // The contents are as long as the file's index, so neighbouring files differ in
                // size and the first one is empty.
                tree.file(folder + "/file " + std::to_string(file) + ".txt", std::string(file, 'x'));
            }
            tree.file(folder + "/deeper/still/leaf.md");
        }
        tree.file(group + "/Z top.txt");
        tree.file(group + "/a top.txt");
    }
    tree.file("group 3/node_modules/left/out.js");
    tree.file("group 5/Tool.app/Contents/Info.plist");
    tree.file("group 5/.hidden/secret.txt");
    tree.file("group 7/é accented.txt");
    tree.file("top.txt");
    tree.folder("empty/also empty");
}

}  // namespace

TEST(FolderScannerPoolTest, HelpersChangeNothingOnATreeWiderThanThePool) {
    FixtureTree tree;
    makeWideTree(tree);
    LocalFileInfoReader reader;
    const auto serial = scan(tree.root(), reader, 0);
    // Guards the comparison: two scans that both found nothing, or both stopped early, would also
    // agree.
    ASSERT_GT(serial.files.size(), 150u);
    ASSERT_FALSE(serial.truncated);
    for (int helpers : {1, 2, 3, 8}) {
        expectSameScan(serial, scan(tree.root(), reader, helpers), "helpers " + std::to_string(helpers));
    }
}

TEST(FolderScannerPoolTest, HelpersKeepTheCutAtTheFileLimit) {
    FixtureTree tree;
    makeWideTree(tree);
    LocalFileInfoReader reader;
    const auto total = static_cast<std::int64_t>(scan(tree.root(), reader, 0).files.size());
    // Covers an empty result, cuts at several depths of the walk, and the values on either side of
    // the exact total.
    const std::int64_t limits[] = {0, 1, 2, 17, 50, 99, total - 1, total, total + 1};
    for (std::int64_t limit : limits) {
        const auto serial = scan(tree.root(), reader, 0, limit);
        EXPECT_EQ(static_cast<std::int64_t>(serial.files.size()), std::min(limit, total)) << limit;
        // A limit equal to the total is not a cut: the flag is set only when a file was left out.
        EXPECT_EQ(serial.truncated, limit < total) << limit;
        for (int helpers : {1, 3, 8}) {
            expectSameScan(serial, scan(tree.root(), reader, helpers, limit),
                           "limit " + std::to_string(limit) + ", helpers " + std::to_string(helpers));
        }
    }
}

TEST(FolderScannerPoolTest, HelpersNeitherFollowFolderLinksNorBlockOnFifos) {
    FixtureTree outside;
    // Lies outside the scanned root, so it could only turn up by following a link.
    outside.file("private.txt");
    FixtureTree tree;
    for (int index = 0; index < 8; ++index) {
        const std::string folder = "f" + std::to_string(index);
        tree.file(folder + "/a.txt");
        tree.fifo(folder + "/pipe.jpg");
        tree.symlink(outside.root(), folder + "/escape");
        // Points from the sub folder back to its parent, so a walk that followed it would descend
        // without end.
        tree.symlink("..", folder + "/sub/loop");
    }
    LocalFileInfoReader reader;
    const auto serial = scan(tree.root(), reader, 0);
    const auto pooled = scan(tree.root(), reader, 3);
    expectSameScan(serial, pooled, "links and fifos");
    // Each of the 8 folders contributes a.txt, the pipe and the two links. Links are listed as
    // entries themselves, while the sub folder is not.
    ASSERT_EQ(pooled.files.size(), 8u * 4u);
    for (const auto& info : pooled.files) {
        // The trailing slash matches only paths below the link, not the link's own entry.
        EXPECT_THAT(info.path, Not(HasSubstr("/escape/"))) << info.path;
        EXPECT_THAT(info.path, Not(HasSubstr("/loop/"))) << info.path;
        // The pipe has an image extension, but opening a pipe without a writer to measure it would
        // block the scan.
        EXPECT_FALSE(info.pixelSize.has_value()) << info.path;
    }
}

namespace {

// Replaces a folder named "swap" by a link to `target` right after its
// attributes were read: the moment between reading an entry and opening it.
class SwappingReader : public FileInfoReader {
public:
    explicit SwappingReader(std::string target) : target_(std::move(target)) {}
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name,
                                      std::string path) const override {
        // The path is passed as a copy because the swap below still needs it.
        auto info = inner_.readEntry(directoryFD, name, path);
        if (info && info->isDirectory && name == "swap") {
            std::filesystem::rename(path, path + " moved");
            std::filesystem::create_directory_symlink(target_, path);
        }
        // The returned record still says directory although the path is now a link, so the scanner
        // has to notice when it opens the entry.
        return info;
    }

private:
    LocalFileInfoReader inner_;
    std::string target_;
};

// Fails every read off the thread that started the scan, as a helper whose
// read breaks down would.
class FailingOffThreadReader : public FileInfoReader {
public:
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name,
                                      std::string path) const override {
        // Reads on the scanning thread still succeed, so the walk can complete by itself.
        if (std::this_thread::get_id() != scanningThread_) throw std::runtime_error("helper read failed");
        return inner_.readEntry(directoryFD, name, std::move(path));
    }

private:
    LocalFileInfoReader inner_;
    // Captured at construction, so the reader must be created on the thread that calls scan.
    std::thread::id scanningThread_ = std::this_thread::get_id();
};

}  // namespace

TEST(FolderScannerPoolTest, AFolderSwappedForALinkAfterItWasReadIsNotEntered) {
    FixtureTree outside;
    outside.file("private.txt");
    for (int helpers : {0, 3}) {
        // The reader alters the tree, so each helper count needs a fresh one.
        FixtureTree tree;
        for (int index = 0; index < 6; ++index) {
            tree.file("f" + std::to_string(index) + "/swap/inside.txt");
            tree.file("f" + std::to_string(index) + "/kept.txt");
        }
        auto result = scan(tree.root(), SwappingReader(outside.root()), helpers);
        // One kept.txt per folder: neither the moved inside.txt nor the linked private.txt may
        // appear.
        EXPECT_EQ(result.files.size(), 6u) << helpers;
        for (const auto& info : result.files) {
            EXPECT_EQ(info.name, "kept.txt") << info.path << ", helpers " << helpers;
        }
    }
}

TEST(FolderScannerPoolTest, FailedHelperReadsAreRedoneByTheWalk) {
    FixtureTree tree;
    makeWideTree(tree);
    // The first limit takes the whole tree and the second cuts it, so redone reads must also leave
    // the cut in the same place.
    for (std::int64_t limit : {std::int64_t{20000}, std::int64_t{40}}) {
        expectSameScan(scan(tree.root(), LocalFileInfoReader(), 0, limit),
                       scan(tree.root(), FailingOffThreadReader(), 3, limit),
                       "limit " + std::to_string(limit));
    }
}
