/*
 * Tests how ImageEngine turns files into images, from accepted formats to refused ones. Most
 * inputs are written by the fixture helpers and decoded straight away; refused files are compared
 * by message through decodeError. Accepted pictures must come out as 8-bit sRGB with the stored
 * orientation applied. The last tests cover a file that changes between two conversions and the
 * blank canvas, which follows the same size rule as decoding.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using namespace varnel::testing;

// 16 bits per band.
vips::VImage deep(int width, int height, const Colour& colour) {
    // new_from_image takes over the format of the image it is called on, so the cast to 16 bits
    // has to come first; in 8 bits a value such as 65535 would not fit.
    return vips::VImage::black(width, height)
        .cast(VIPS_FORMAT_USHORT)
        .new_from_image(colour)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

class ImageDecodeTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        startVips();
    }
    // Gives the refusal message, or "decoded" on success, so that both outcomes fit into one table
    // column.
    std::string decodeError(const std::filesystem::path& path) {
        try {
            ImageEngine::decode(path);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "decoded";
    }
};

// Sides may be at most 32768 and the area at most 80 megapixels: 32768 × 2442 is 80,019,456. The
// 16 × 16 row declares the true size and shows that patching the header does not by itself spoil
// the file.
TEST_F(ImageDecodeTest, DeclaredSizesBreakingTheRuleAreRefusedBeforeDecoding) {
    // Only the frame header claims these sizes; the pixels are 16 × 16.
    struct Case {
        int width, height;
        std::string expected;
    } cases[] = {
        {40'000, 10, texts::kImageSize},
        {10'000, 9'000, texts::kImageSize},  // 90 megapixels
        {32'768, 2'442, texts::kImageSize},  // just over 80 megapixels
        {16, 16, "decoded"},
    };
    for (const Case& c : cases) {
        auto path = root / ("declared-" + std::to_string(c.width) + ".jpg");
        writeJPEGDeclaring(path, c.width, c.height);
        EXPECT_EQ(decodeError(path), c.expected) << c.width << " x " << c.height;
    }
}

TEST_F(ImageDecodeTest, StoredOrientationIsAppliedAndSidesSwap) {
    // Red on the left, blue on the right; orientation 6 turns it a quarter clockwise.
    vips::VImage picture = strips(100, 100, {kRed, kBlue});
    picture.set("orientation", 6);
    auto path = saved(picture, root / "turned.jpg");
    Image image = ImageEngine::decode(path);
    ASSERT_EQ(image.width(), 100);
    ASSERT_EQ(image.height(), 200);
    // The turn brings the left strip to the top. Both samples keep well away from the seam at y
    // 100, where JPEG blurs the colours.
    EXPECT_TRUE(near(pixel(image, 50, 30), kRed));
    EXPECT_TRUE(near(pixel(image, 50, 170), kBlue));
}

// Grey is spread over three bands, and alpha is kept as the last band. Sixteen-bit values are
// scaled down, so 32896 = 128 × 257 becomes 128. The GIF comes back with four bands although it
// was drawn without alpha. Pictures are built by functions, so each is made within its own trace.
TEST_F(ImageDecodeTest, EveryImageBecomesEightBitSRGBWithAlphaKept) {
    struct Case {
        std::string name;
        std::function<vips::VImage()> make;
        int bands;
        Colour topLeft;
    } cases[] = {
        {"rgb.png", [] { return solid(8, 6, kGreen); }, 3, kGreen},
        {"rgba.png", [] { return solid(8, 6, {0, 0, 255, 128}); }, 4, {0, 0, 255, 128}},
        {"grey.png", [] { return solid(8, 6, {200}).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)); }, 3, {200, 200, 200}},
        {"grey-alpha.png", [] { return solid(8, 6, {90, 255}).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)); }, 4, {90, 90, 90, 255}},
        {"deep.png", [] { return deep(8, 6, {65535, 0, 32896}); }, 3, {255, 0, 128}},
        {"deep.tif", [] { return deep(8, 6, {0, 65535, 0}); }, 3, kGreen},
        {"frame.gif", [] { return solid(8, 6, kRed); }, 4, {255, 0, 0, 255}},
        {"still.webp", [] { return solid(8, 6, kBlue); }, 3, kBlue},
        // Through the printing profile and back a mid grey stays a grey.
        {"print.jpg", [] { return solid(8, 6, {128, 128, 128}).colourspace(VIPS_INTERPRETATION_CMYK); }, 3, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = saved(c.make(), root / c.name);
        Image image = ImageEngine::decode(path);
        EXPECT_EQ(image.width(), 8);
        EXPECT_EQ(image.height(), 6);
        EXPECT_EQ(image.bands(), c.bands);
        // NOSTEAL makes the wrapper take a reference of its own; otherwise it would release the
        // one held by image when it goes out of scope.
        vips::VImage pixels(image.vipsImage(), vips::NOSTEAL);
        EXPECT_EQ(pixels.format(), VIPS_FORMAT_UCHAR);
        EXPECT_EQ(pixels.interpretation(), VIPS_INTERPRETATION_sRGB);
        EXPECT_TRUE(near(pixel(image, 0, 0), c.topLeft, 6));
    }
}

TEST_F(ImageDecodeTest, HandMadeBMPAndSVGDecode) {
    // Five pixels take 15 bytes, so each row carries one byte of padding, and the three different
    // colour values would reveal swapped channels.
    writeBMP(root / "plain.bmp", 5, 3, {10, 200, 30});
    Image bmp = ImageEngine::decode(root / "plain.bmp");
    EXPECT_EQ(bmp.width(), 5);
    EXPECT_EQ(bmp.height(), 3);
    EXPECT_TRUE(near(pixel(bmp, 4, 2), {10, 200, 30}, 1));

    file("shape.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                      R"(<rect width="40" height="20" fill="#ff0000"/></svg>)");
    Image svg = ImageEngine::decode(root / "shape.svg");
    EXPECT_EQ(svg.width(), 40);
    EXPECT_EQ(svg.height(), 20);
    EXPECT_TRUE(near(pixel(svg, 20, 10), {255, 0, 0, 255}, 1));
}

// The names promise pictures, but the content decides. An absent file gets the same message as one
// of the wrong kind.
TEST_F(ImageDecodeTest, FilesOfOtherKindsAreRefusedWhateverTheirName) {
    writePDF(root / "document.png", {PageSpec{200, 200, {"hello"}}});
    file("printout.jpg", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\nnewpath 0 0 moveto 100 100 lineto stroke\nshowpage\n");
    file("words.png", "just some words, not an image at all");
    file("portable.png", "P3\n2 2\n255\n255 0 0 255 0 0 255 0 0 255 0 0\n");  // a PPM
    writeBMP(root / "icon.ico", 2, 2, kRed);
    std::string icon = readFile(root / "icon.ico");
    writeBytes(root / "icon.ico", "\0\0\1\0" + icon.substr(4));  // no "BM": ImageMagick's other readers
    // Opening a pipe for reading normally waits for a writer, and there is none here. Decoding
    // must therefore turn it down without such an open, or the test would hang.
    ASSERT_EQ(::mkfifo((root / "pipe.png").c_str(), 0600), 0);
    for (const char* name :
         {"document.png", "printout.jpg", "words.png", "portable.png", "icon.ico", "absent.png", "pipe.png"}) {
        EXPECT_EQ(decodeError(root / name), texts::kImageNotDecoded) << name;
    }
}

TEST_F(ImageDecodeTest, AFileRewrittenBetweenConversionsGivesItsNewPixels) {
    auto path = saved(solid(10, 10, kRed), root / "changing.png");
    JobControl control;
    ImageEngine::convert(path, ConversionOptions{}, root / "first.png", control);
    // Same path, size and format as before, so a loader that remembers files by name would return
    // the red pixels again.
    saved(solid(10, 10, kBlue), path);
    ImageEngine::convert(path, ConversionOptions{}, root / "second.png", control);
    EXPECT_TRUE(near(pixel(loaded(root / "first.png"), 5, 5), kRed, 0));
    EXPECT_TRUE(near(pixel(loaded(root / "second.png"), 5, 5), kBlue, 0));
}

// Zero and negative sides break the rule as well as a side of 32769 or an area of 90 megapixels.
TEST_F(ImageDecodeTest, ContextAppliesTheSizeRuleAndStartsTransparent) {
    for (auto [w, h] : {std::pair<std::int64_t, std::int64_t>{0, 10}, {10, 0}, {32'769, 1}, {10'000, 9'000}, {-5, 5}}) {
        try {
            ImageEngine::context(w, h);
            ADD_FAILURE() << w << " x " << h;
        } catch (const VarnelError& error) {
            EXPECT_STREQ(error.what(), texts::kImageSize);
        }
    }
    // The longest side allowed, with a small height to keep the area and memory low.
    Image canvas = ImageEngine::context(32'768, 2);
    EXPECT_EQ(canvas.width(), 32'768);
    EXPECT_EQ(canvas.bands(), 4);
    EXPECT_TRUE(near(pixel(canvas, 7, 1), {0, 0, 0, 0}, 0));
}

}  // namespace
}  // namespace varnel
