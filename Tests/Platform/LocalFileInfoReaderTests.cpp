/*
 * Checks what the reader reports for a single path: attributes of the file's own inode, tags from
 * an extended attribute, and an image's upright pixel size from its header. The tests build real
 * files in a temporary tree, with libvips writing most image formats, and read them back through
 * read(). Two tests also measure the bytes the process reads, to hold header reading to a bound. A
 * file without a pixel size still gives its other attributes, while a missing file gives nothing
 * at all.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <fstream>

#include <vips/vips.h>

#include "Core/Files/FixtureTree.h"
#include "Platform/LocalFileInfoReader.h"
#include "Platform/MediaPixelSize.h"

using namespace tesselwick;
using tesselwick::testing::FixtureTree;

namespace {

std::optional<FileInfo> read(const std::string& path) { return LocalFileInfoReader().read(path); }

// Writes a black JPEG whose EXIF carries `orientation`.
void writeJPEG(const std::string& path, int width, int height, int orientation) {
    VIPS_INIT("tests");
    VipsImage* black = nullptr;
    VipsImage* image = nullptr;
    ASSERT_EQ(vips_black(&black, width, height, nullptr), 0);
    // Metadata goes on a private copy: operation results are shared through the cache.
    ASSERT_EQ(vips_copy(black, &image, nullptr), 0);
    // The copy holds its own reference to its input, so this one can be dropped at once.
    g_object_unref(black);
    // Only tags the picture: the stored pixels stay `width` by `height`, and a reader has to swap
    // the sides itself.
    vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    ASSERT_EQ(vips_jpegsave(image, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(image);
}

// Bytes this process has read through read(2) and its kin so far.
std::int64_t bytesReadSoFar() {
    // The rchar line counts bytes returned by read calls, whether they came from the disk or the
    // page cache, but not pages reached through mmap. The difference between two calls also holds
    // the few bytes the first one read from this very file.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// A file of `size` bytes that starts with `head`; the rest is a hole.
void writeSparse(const std::string& path, const std::string& head, off_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Growing the file this way takes almost no disk space, and the added part reads as zeros.
    const int truncated = ftruncate(fd, size);
    // Closed before the result is looked at, because GTEST_SKIP returns from here at once.
    close(fd);
    if (truncated != 0) GTEST_SKIP() << "no sparse file of " << size << " bytes here";
}

}  // namespace

TEST(LocalFileInfoReaderTest, RegularFileAttributes) {
    FixtureTree tree;
    const std::string path = tree.file("docs/Report.Final.PDF", "12345");
    struct stat status {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);

    // The detour through `..` leads back to the same folder, and the reported path must be the
    // short, normalised one.
    auto info = read(tree.root() + "/docs/./../docs/Report.Final.PDF");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, path);
    EXPECT_EQ(info->name, "Report.Final.PDF");
    EXPECT_EQ(info->typeIdentifier, "com.adobe.pdf");
    EXPECT_EQ(info->category, FileCategory::pdf);
    EXPECT_EQ(info->size, 5);
    EXPECT_EQ(info->fileID, status.st_ino);
    ASSERT_TRUE(info->modified.has_value());
    // Near 1.7e9 seconds a double moves in steps of about 2.4e-7, so nanoseconds can't be compared
    // exactly; a microsecond of difference is allowed.
    EXPECT_NEAR(info->modified->unixTime(), status.st_mtim.tv_sec + status.st_mtim.tv_nsec / 1e9, 1e-6);
    EXPECT_FALSE(info->isDirectory);
    EXPECT_FALSE(info->isPackage);
    EXPECT_TRUE(info->tags.empty());
    EXPECT_FALSE(info->pixelSize.has_value());
    EXPECT_EQ(info->parentFolder(), "docs");
}

TEST(LocalFileInfoReaderTest, FoldersLinksAndMissingFiles) {
    FixtureTree tree;
    tree.file("dir/inner.txt", "many bytes here");
    tree.file("plain");
    tree.symlink(tree.path("dir"), "link");

    auto folder = read(tree.path("dir"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->isDirectory);
    // Neither the size lstat has for the folder nor that of the file inside it.
    EXPECT_EQ(folder->size, 0);
    EXPECT_EQ(folder->category, FileCategory::folder);
    EXPECT_EQ(folder->typeIdentifier, "public.folder");

    auto link = read(tree.path("link"));
    ASSERT_TRUE(link.has_value());
    // The target is a folder, but the link is described as itself and takes nothing from the
    // target.
    EXPECT_FALSE(link->isDirectory);
    EXPECT_EQ(link->category, FileCategory::other);
    struct stat status {};
    ASSERT_EQ(lstat(tree.path("link").c_str(), &status), 0);
    EXPECT_EQ(link->fileID, status.st_ino);  // the link's own inode

    auto plain = read(tree.path("plain"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->typeIdentifier, "public.data");
    EXPECT_EQ(plain->category, FileCategory::other);

    EXPECT_FALSE(read(tree.path("missing.txt")).has_value());
}

TEST(LocalFileInfoReaderTest, TagsComeFromTheXDGAttributeInOrder) {
    FixtureTree tree;
    const std::string path = tree.file("tagged.txt");
    const std::string value = "Red,Work Stuff,,Blue";
    if (setxattr(path.c_str(), "user.xdg.tags", value.data(), value.size(), 0) != 0) {
        GTEST_SKIP() << "user extended attributes unsupported here (errno " << errno << ")";
    }
    // The empty item between the two commas is dropped, not kept as an empty tag.
    EXPECT_EQ(read(path)->tags, (std::vector<std::string>{"Red", "Work Stuff", "Blue"}));

    std::string large;
    // Comes to 1290 bytes (10 × 5 + 90 × 6 + 100 × 7), so a long value has to come back whole. The
    // comma at the end must not add a 201st tag.
    for (int i = 0; i < 200; ++i) large += "tag" + std::to_string(i) + ",";
    ASSERT_EQ(setxattr(path.c_str(), "user.xdg.tags", large.data(), large.size(), 0), 0);
    auto tags = read(path)->tags;
    ASSERT_EQ(tags.size(), 200u);
    EXPECT_EQ(tags.back(), "tag199");
}

TEST(LocalFileInfoReaderTest, ImagePixelSizesAreUprightFromTheHeader) {
    FixtureTree tree;
    struct Case {
        int orientation;
        Size expected;
    };
    // Orientation 3 is a half turn and keeps the sides; 6 and 8 are quarter turns, so 40 by 30
    // becomes 30 by 40.
    const Case cases[] = {{1, {40, 30}}, {3, {40, 30}}, {6, {30, 40}}, {8, {30, 40}}};
    for (const auto& c : cases) {
        const std::string path = tree.path("o" + std::to_string(c.orientation) + ".jpg");
        writeJPEG(path, 40, 30, c.orientation);
        auto info = read(path);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->category, FileCategory::image);
        EXPECT_EQ(info->pixelSize, c.expected) << "orientation " << c.orientation;
    }
}

TEST(LocalFileInfoReaderTest, NoPixelSizeWithoutARegularReadableImage) {
    FixtureTree tree;
    writeJPEG(tree.path("real.jpg"), 8, 6, 1);
    tree.file("broken.jpg", "not an image at all");
    tree.file("clip.mp4", "not read: no metadata index here");
    // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so a reader
    // that did so would hang.
    tree.fifo("pipe.png");
    tree.symlink(tree.path("real.jpg"), "link.jpg");

    EXPECT_EQ(read(tree.path("real.jpg"))->pixelSize, (Size{8, 6}));
    for (const char* name : {"broken.jpg", "clip.mp4", "pipe.png", "link.jpg"}) {
        auto info = read(tree.path(name));
        ASSERT_TRUE(info.has_value()) << name;
        EXPECT_FALSE(info->pixelSize.has_value()) << name;
    }
    EXPECT_EQ(read(tree.path("pipe.png"))->category, FileCategory::image);
    // Opening the link itself is refused even when asked directly.
    EXPECT_FALSE(mediaPixelSize(AT_FDCWD, tree.path("link.jpg"), true).has_value());
    // With false as the last argument there is no size, even for a JPEG that can be read.
    EXPECT_FALSE(mediaPixelSize(AT_FDCWD, tree.path("real.jpg"), false).has_value());
}

TEST(LocalFileInfoReaderTest, EachImageTypeIsReadByItsOwnLoader) {
    VIPS_INIT("tests");
    FixtureTree tree;
    VipsImage* image = nullptr;
    ASSERT_EQ(vips_black(&image, 7, 5, "bands", 3, nullptr), 0);
    int tested = 0;
    for (const char* name : {"a.jpg", "b.png", "c.gif", "d.tif", "e.webp", "f.avif"}) {
        const std::string path = tree.path(name);
        if (vips_image_write_to_file(image, path.c_str(), nullptr) != 0) {
            vips_error_clear();  // this libvips can't write the type: nothing to read either
            continue;
        }
        ++tested;
        EXPECT_EQ(read(path)->pixelSize, (Size{7, 5})) << name;
    }
    g_object_unref(image);
    // Formats libvips couldn't write were passed over above; this keeps the test from succeeding
    // with hardly any tried.
    EXPECT_GE(tested, 4);

    // Written as text, since libvips loads SVG but has no saver for it.
    tree.file("g.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="7" height="5"/>)");
    EXPECT_EQ(read(tree.path("g.svg"))->pixelSize, (Size{7, 5}));
    // The name's type picks the loader; the contents are not tried against the others.
    std::filesystem::copy_file(tree.path("b.png"), tree.path("png-inside.jpg"));
    EXPECT_FALSE(read(tree.path("png-inside.jpg"))->pixelSize.has_value());
}

TEST(LocalFileInfoReaderTest, ImageNamedFilesThatAreNotImagesAreNotReadThrough) {
    FixtureTree tree;
    const std::string jpegMarker("\xFF\xD8\xFF\xE0", 4);
    struct Case {
        const char* name;
        std::string head;
        off_t size;
    };
    // In marker.tif the header's offset is the bytes 0, 0, 0, 5, lowest first: 5 × 2^24 =
    // 83,886,080, or 80 MiB, which lies inside the file but among zeros. The explicit length of 8
    // keeps the NUL bytes in the string.
    const Case cases[] = {
        {"big.jpg", "", off_t{10} << 30},               // 10 GiB of nothing
        {"marker.jpg", jpegMarker, off_t{100} << 20},   // a JPEG start, then 100 MB of zeros
        {"marker.png", "\x89PNG", off_t{100} << 20},
        {"marker.bmp", "BM", off_t{100} << 20},          // no loader of its own: the first bytes decide
        {"marker.tif", std::string("II*\0\0\0\0\5", 8), off_t{100} << 20},  // its header 80 MiB in
    };
    for (const auto& c : cases) {
        writeSparse(tree.path(c.name), c.head, c.size);
        const std::int64_t before = bytesReadSoFar();
        auto info = read(tree.path(c.name));
        // From here on `read` is this count and hides the function, so the file has to be read
        // before this line.
        const std::int64_t read = bytesReadSoFar() - before;
        ASSERT_TRUE(info.has_value()) << c.name;
        EXPECT_EQ(info->category, FileCategory::image) << c.name;
        EXPECT_EQ(info->size, c.size) << c.name;
        EXPECT_FALSE(info->pixelSize.has_value()) << c.name;
        // The same bound for 100 MiB and 10 GiB: the cost may not grow with the file.
        EXPECT_LE(read, 2 * kMediaHeaderReadLimit) << c.name;
    }
}

TEST(LocalFileInfoReaderTest, ATIFFHeaderPastTheReadLimitIsStillFound) {
    VIPS_INIT("tests");
    FixtureTree tree;
    const std::string path = tree.path("scan.tif");
    VipsImage* image = nullptr;
    // Uncompressed and larger than the limit; libtiff writes the header after the pixels.
    ASSERT_EQ(vips_black(&image, 2100, 1500, "bands", 3, nullptr), 0);
    ASSERT_EQ(vips_tiffsave(image, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(image);
    // The pixels alone take 2100 × 1500 × 3 = 9,450,000 bytes. Were the file within the limit,
    // reading it from the front would reach the header too and the test would prove nothing.
    ASSERT_GT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kMediaHeaderReadLimit));

    const std::int64_t before = bytesReadSoFar();
    EXPECT_EQ(read(path)->pixelSize, (Size{2100, 1500}));
    // Holds only if the reader jumps to the offset given at the start of the file instead of
    // reading through the pixels.
    EXPECT_LE(bytesReadSoFar() - before, kMediaHeaderReadLimit);
}
