/*
 * Writes pictures, PDFs and a clip with known colours, decodes them, and compares the size and a
 * few sampled pixels of the result. Most colour checks go through near, which leaves room for
 * lossy coding and rounding. The clip tests share one clip made before the first of them runs, so
 * none may change it. Further tests cover inputs that must give no result and the limit on
 * declared pixels.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include <vips/vips.h>

#include "Core/Files/FixtureTree.h"
#include "Platform/Media/ImageThumbnail.h"
#include "Platform/Media/MediaDecoders.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/Media/MediaLimits.h"
#include "Platform/Media/PDFThumbnail.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/Media/VideoDecoder.h"
#include "Platform/Media/Vips.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

struct OrientationCase {
    int orientation;
    int width, height;                      // expected, within a 256 box
    std::uint32_t topLeft, bottomRight;     // where the red and blue halves land
};

class ImageOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

}  // namespace

TEST_P(ImageOrientationTest, ComesOutUprightWithinTheBox) {
    // The stored 400 × 200 picture shrinks by 0.64 to 256 × 128 in the box. Orientations 6 and 8
    // turn it a quarter, which swaps the sides to 128 × 256.
    const auto& c = GetParam();
    FixtureTree tree;
    const std::string path = tree.path("photo.jpg");
    writeHalvesJPEG(path, 400, 200, c.orientation);
    auto image = imageThumbnail(path, 256);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    // Samples sit two pixels in from opposite corners. These lie in different halves whether the
    // picture ends up split left and right or top and bottom, so two samples tell all four
    // orientations' layouts apart by colour and size.
    EXPECT_TRUE(near(image->pixel(2, 2), c.topLeft)) << std::hex << image->pixel(2, 2);
    EXPECT_TRUE(near(image->pixel(c.width - 3, c.height - 3), c.bottomRight))
        << std::hex << image->pixel(c.width - 3, c.height - 3);
}

// Orientation 6 shows the stored picture turned a quarter clockwise: its left
// (red) half comes on top. 3 turns it half round.
INSTANTIATE_TEST_SUITE_P(Orientations, ImageOrientationTest,
                         ::testing::Values(OrientationCase{1, 256, 128, kOpaqueRed, kOpaqueBlue},
                                           OrientationCase{3, 256, 128, kOpaqueBlue, kOpaqueRed},
                                           OrientationCase{6, 128, 256, kOpaqueRed, kOpaqueBlue},
                                           OrientationCase{8, 128, 256, kOpaqueBlue, kOpaqueRed}));

TEST(ImageThumbnailTest, SmallImageIsNotEnlarged) {
    FixtureTree tree;
    const std::string path = tree.path("small.jpg");
    writeHalvesJPEG(path, 100, 60, 1);
    // The box is larger than the picture on both sides, so the stored size must come back
    // unchanged.
    auto image = imageThumbnail(path, 1024);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 100);
    EXPECT_EQ(image->height(), 60);
}

TEST(ImageThumbnailTest, TransparencyIsPremultipliedOrFlattenedOnWhite) {
    FixtureTree tree;
    const std::string path = tree.path("glass.png");
    writeSolidPNG(path, 8, 8, {255, 0, 0, 128});  // half-transparent red
    auto kept = imageThumbnail(path, 256);
    auto flat = imageThumbnail(path, 256, ThumbnailAlpha::onWhite);
    ASSERT_TRUE(kept && flat);
    // Premultiplied red is 255 × 128 / 255 = 128, or 0x80, the same as the alpha. On white, red
    // stays 255 while green and blue take the 127 parts of white showing through, 0x7f, and the
    // alpha becomes full. The tolerance of 2 absorbs rounding either way.
    EXPECT_TRUE(near(kept->pixel(3, 3), 0x80800000, 2)) << std::hex << kept->pixel(3, 3);
    EXPECT_TRUE(near(flat->pixel(3, 3), 0xffff7f7f, 2)) << std::hex << flat->pixel(3, 3);
}

TEST(PDFThumbnailTest, FirstPageFittedOnWhite) {
    FixtureTree tree;
    const std::string path = tree.path("two.pdf");
    writeTwoPagePDF(path);
    // Kept in a variable so that the object outlives the call using its descriptor.
    RegularFile file = RegularFile::open(path);
    auto image = pdfThumbnail(file.fd(), 256);
    ASSERT_TRUE(image);
    // The page is twice as wide as high, so the width fills the box and the height follows as 128.
    EXPECT_EQ(image->width(), 256);
    EXPECT_EQ(image->height(), 128);
    // Compared exactly, without near: both points lie within flat areas of a drawn page, where no
    // lossy coding shifts the colours.
    EXPECT_EQ(image->pixel(5, 5), kOpaqueBlack);           // the square on page 1
    EXPECT_EQ(image->pixel(200, 100), kOpaqueWhite);       // page 1's blank paper, not page 2's red
}

// Encodes the clip once for the whole suite. The tree is held by pointer so that its lifetime is
// tied to the suite's set-up and tear-down and not to program exit.
class ClipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree_ = new FixtureTree();
        clip_ = tree_->path("clip.mp4");
        writeRotatedClip(clip_);
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }
    static FixtureTree* tree_;
    static std::string clip_;
};

FixtureTree* ClipTest::tree_ = nullptr;
std::string ClipTest::clip_;

TEST_F(ClipTest, DurationOfTheClip) {
    auto seconds = MediaDecoders::duration(clip_);
    ASSERT_TRUE(seconds);
    // Allows a twentieth of a second, as a container's length need not be exactly the nominal one.
    EXPECT_NEAR(*seconds, 2.0, 0.05);
}

TEST_F(ClipTest, FramesAreUprightAtTheirTimeAndFitTheBound) {
    // One decoder serves all the cases below, so each request starts from wherever the previous
    // one left it.
    auto decoder = VideoDecoder::open(clip_);
    ASSERT_TRUE(decoder);
    struct Case {
        double seconds;
        int bound;
        int width, height;
        std::uint32_t bottom;
    };
    // Shown upright the clip is 160 × 320 with the coloured half below; the
    // green second starts at 1 s. Times go back and forth to check seeking.
    const Case cases[] = {
        {0.5, 200, 100, 200, kOpaqueRed},
        {1.5, 1024, 160, 320, 0xff00ff00},
        {0.2, 320, 160, 320, kOpaqueRed},
        {-3, 320, 160, 320, kOpaqueRed},
        {1.1, 320, 160, 320, 0xff00ff00},
        {std::numeric_limits<double>::infinity(), 320, 160, 320, 0xff00ff00},
    };
    // The bound limits the longer side: 200 scales 160 × 320 by 0.625 to 100 × 200, while 1024
    // leaves the size alone. A time before the start gives the opening red part, and an infinite
    // one gives the closing green part, not a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto image = decoder->frame(c.seconds, c.bound);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        // A quarter of the way down is the half that stays blue; three quarters down is the half
        // whose colour tells the time.
        EXPECT_TRUE(near(image->pixel(c.width / 2, c.height / 4), kOpaqueBlue));
        EXPECT_TRUE(near(image->pixel(c.width / 2, c.height * 3 / 4), c.bottom))
            << std::hex << image->pixel(c.width / 2, c.height * 3 / 4);
    }
}

TEST_F(ClipTest, ThumbnailIsTheUprightFrameInTheBox) {
    auto image = MediaDecoders::thumbnail(clip_, 256);
    ASSERT_TRUE(image);
    // 320 shrinks to 256, a factor of 0.8, which takes 160 to 128.
    EXPECT_EQ(image->width(), 128);
    EXPECT_EQ(image->height(), 256);
}

TEST_F(ClipTest, BadInputsGiveNone) {
    FixtureTree& tree = *tree_;
    // The playlist and the concat script name the real clip, so a decoder that went by content and
    // followed them would return its frames. The pipes would block a plain open, and the folder
    // has a picture's extension.
    const std::string cases[] = {
        tree.file("text.jpg", "not a picture at all"),
        tree.file("empty.mp4", ""),
        tree.fifo("x.jpg"),
        tree.fifo("x.mp4"),
        tree.file("list.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + clip_ + "\n#EXT-X-ENDLIST\n"),
        tree.file("joined.mp4", "ffconcat version 1.0\nfile '" + clip_ + "'\n"),
        tree.file("fake.pdf", "%PDF-1.4 nothing else"),
        tree.file("notes.txt", "plain text has no generator"),
        tree.folder("folder.jpg"),
        tree.path("missing.png"),
    };
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        // Both calls are made on every path, whatever its kind, and must come back empty without
        // throwing.
        EXPECT_FALSE(MediaDecoders::thumbnail(path, 256));
        EXPECT_FALSE(MediaDecoders::duration(path));
    }
}

TEST(MediaLimitsTest, DeclaredPixelCap) {
    struct Case {
        std::int64_t width, height;
        bool tooMany;
    };
    // 16384 × 16384 is 2^28, exactly the cap, and still allowed; one more row is not. The cap is
    // on the area, so a single row of 2^28 passes. Two negative sides multiply to a
    // harmless-looking 25, so the signs need a check of their own, and INT64_MAX × 2 does not fit
    // in 64 bits, so a plain product cannot decide it.
    const Case cases[] = {{16384, 16384, false}, {16384, 16385, true}, {0, 10, true},
                          {-5, -5, true},        {1, 1 << 28, false},  {INT64_MAX, 2, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(MediaLimits::declaresTooManyPixels(c.width, c.height), c.tooMany) << c.width << "×" << c.height;
    }
}

namespace {

// Saves a 300 × 150 image of `bands` bands in `format`, every band at `level`
// (on the format's own scale), under `name`.
std::string writeUniform(const FixtureTree& tree, const std::string& name, int bands, VipsBandFormat format,
                         VipsInterpretation interpretation, double level) {
    // Must come before the first libvips call.
    startVips();
    VipsImage *black = nullptr, *lifted = nullptr, *cast = nullptr, *tagged = nullptr;
    vips_black(&black, 300, 150, "bands", bands, nullptr);
    // Adds the level to the zeros of the black image, alpha band included. The result is floating
    // point, hence the cast back to the wanted format.
    vips_linear1(black, &lifted, 1, level, nullptr);
    vips_cast(lifted, &cast, format, nullptr);
    // Changes only the tag that says how the bands are to be read; the pixel values stay as they
    // are.
    vips_copy(cast, &tagged, "interpretation", interpretation, nullptr);
    const std::string path = tree.path(name);
    // libvips picks the saver from the suffix of the name.
    const int saved = vips_image_write_to_file(tagged, path.c_str(), nullptr);
    // The result of saving is looked at only after this, so the images are released even when the
    // function throws.
    for (VipsImage* image : {black, lifted, cast, tagged}) g_object_unref(image);
    if (saved != 0) throw std::runtime_error(vips_error_buffer());
    return path;
}

}  // namespace

TEST(ImageThumbnailTest, EveryLayoutComesOutAs8BitColourWithAlpha) {
    FixtureTree tree;
    struct Case {
        std::string path;
        std::uint32_t pixel;  // premultiplied 0xAARRGGBB
    };
    // The level fills the alpha too. For deep-alpha.png, 32768 of 65535 is about 0x80 in eight
    // bits, and premultiplying gives 128 × 128 / 255 = 64, or 0x40. Opaque images keep their
    // level: 200 is 0xc8 and 60 is 0x3c.
    const Case cases[] = {
        {writeUniform(tree, "grey.jpg", 1, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W, 128), 0xff808080},
        {writeUniform(tree, "grey-alpha.png", 2, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W, 255), 0xffffffff},
        {writeUniform(tree, "deep.png", 3, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16, 65535), 0xffffffff},
        {writeUniform(tree, "deep-alpha.png", 4, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16, 32768), 0x80404040},  // half grey, half covered
        {writeUniform(tree, "plain.tif", 3, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB, 200), 0xffc8c8c8},
        {writeUniform(tree, "web.webp", 3, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB, 60), 0xff3c3c3c},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto image = MediaDecoders::thumbnail(c.path, 100);
        ASSERT_TRUE(image);
        // 300 × 150 fitted into 100 is a third of each side.
        EXPECT_EQ(image->width(), 100);
        EXPECT_EQ(image->height(), 50);
        EXPECT_TRUE(near(image->pixel(50, 25), c.pixel, 3)) << std::hex << image->pixel(50, 25);
    }
}
