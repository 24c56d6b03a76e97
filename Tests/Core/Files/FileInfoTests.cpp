/*
 * Pins how a file's extension and parent name are derived from its path, how paths are brought
 * into standard form by text alone, and what makes two file records equal. The paths are plain
 * strings, and no files are created for them.
 */
#include <gtest/gtest.h>

#include "Files/FileInfo.h"

using namespace tesselwick;

TEST(FileInfoTest, DerivedNamesOfThePath) {
    struct Case {
        std::string path;
        std::string extension;
        std::string parent;
    };
    // Only the part after the last dot counts, in lower case, so "Archive.TAR.GZ" gives "gz".
    // Lowercasing reaches beyond ASCII, and a trailing dot gives an empty extension.
    const Case cases[] = {
        {"/a/b/c.txt", "txt", "b"},
        {"/x/Archive.TAR.GZ", "gz", "x"},
        {"/x/README", "", "x"},
        {"/x/file.", "", "x"},
        {"/x/Ünïcode.ÄBC", "äbc", "x"},
        {"/top.JPG", "jpg", "/"},  // the root folder is named "/"
    };
    for (const auto& c : cases) {
        FileInfo info;
        info.path = c.path;
        EXPECT_EQ(info.fileExtension(), c.extension) << c.path;
        EXPECT_EQ(info.parentFolder(), c.parent) << c.path;
    }
}

TEST(FileInfoTest, StandardizedPathResolvesDotsAndTrailingSlash) {
    EXPECT_EQ(standardizedPath("/a/./b/../c/"), "/a/c");
    EXPECT_EQ(standardizedPath("/a//b"), "/a/b");
    EXPECT_EQ(standardizedPath("/"), "/");
    // Paths already in standard form come back as they are; dots only count
    // as whole components.
    for (auto [given, expected] : std::vector<std::pair<std::string, std::string>>{
             {"/a/b.txt", "/a/b.txt"}, {"/a/.hidden/..b", "/a/.hidden/..b"}, {"/a/b/.", "/a/b"}, {"/a/b/..", "/a"},
             {"//a", "/a"}, {"/a/", "/a"}, {"a/./b", "a/b"}, {"../a", "../a"}, {"/..", "/"}}) {
        // A leading ".." survives in a relative path because there is nothing to cancel it
        // against, while at the root it is dropped.
        EXPECT_EQ(standardizedPath(given), expected) << given;
    }
}

TEST(FileInfoTest, EqualityComparesEveryField) {
    FileInfo a;
    a.path = "/a/b.png";
    a.name = "b.png";
    a.tags = {"Red", "Blue"};
    a.pixelSize = Size{3, 4};
    FileInfo b = a;
    EXPECT_EQ(a, b);
    // Same tags in another order: the order is part of equality.
    b.tags = {"Blue", "Red"};
    EXPECT_NE(a, b);
    b = a;
    b.pixelSize = std::nullopt;
    EXPECT_NE(a, b);
    b = a;
    // A date of zero is a real value and differs from the field's default.
    b.modified = Date{0};
    EXPECT_NE(a, b);
}
