/*
 * Runs ImageEngine's conversions from file to file and judges them by loading the output again. A
 * test draws a picture, saves it under root, sets the options for one tool and then checks size,
 * bands and a few pixels, or the error message when the job is refused. Sample points lie away
 * from colour seams where lossy formats or scaling would blur them, except where the seam itself
 * is tested. The later tests call the encoders directly, to reach failures such as a missing
 * folder or a missing media engine. The JobControl belongs to the fixture, so a cancellation does
 * not carry over into another test.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using namespace varnel::testing;

class ImageConvertTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        startVips();
    }
    // The message of a failed conversion, or "written".
    std::string outcome(const std::filesystem::path& input, const ConversionOptions& options,
                        const std::filesystem::path& output) {
        // Only VarnelError is turned into text. An exception of another type leaves this helper
        // and fails the test, so it cannot pass for a refusal.
        try {
            ImageEngine::convert(input, options, output, control);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "written";
    }
    static ConversionOptions with(FileTool tool) {
        ConversionOptions options;
        options.tool = tool;
        return options;
    }
    std::vector<std::string> folderItems(const std::filesystem::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        // Directory iteration has no fixed order, so the names are sorted to make the comparison
        // stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    JobControl control;
};

// Half-transparent on the left, opaque blue on the right.
vips::VImage halfTransparent() {
    // The left strip has alpha 0 but still stores red, which would show if an encoder dropped the
    // alpha without blending. With two strips of 20 the picture is 40 × 10.
    return strips(20, 10, {{255, 0, 0, 0}, {0, 0, 255, 255}});
}

// The extension picks the format regardless of case, and the loader is found from the file's
// content. That is how the table can state that a .bmp output holds PNG data.
TEST_F(ImageConvertTest, EachOutputTypeDecodesBackWithItsSizeAndAlpha) {
    auto input = saved(halfTransparent(), root / "input.png");
    struct Case {
        std::string name;
        std::string loader;
        int bands;
    } cases[] = {
        {"out.jpg", "jpegload", 3}, {"out.JPG", "jpegload", 3}, {"out.jpeg", "jpegload", 3},
        {"out.png", "pngload", 4},  {"out.tif", "tiffload", 4}, {"out.TIFF", "tiffload", 4},
        {"out.heic", "heifload", 4}, {"out.bmp", "pngload", 4}, {"out.webp", "webpload", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageEngine::convert(input, with(FileTool::convert), root / c.name, control);
        EXPECT_EQ(loaderOf(root / c.name), c.loader);
        vips::VImage back = loaded(root / c.name);
        EXPECT_EQ(back.width(), 40);
        EXPECT_EQ(back.height(), 10);
        EXPECT_EQ(back.bands(), c.bands);
        Colour left = c.bands == 3 ? kWhite : Colour{};  // JPEG is flattened onto white
        // For formats with alpha, the left side is checked by its alpha value alone, since colour
        // under full transparency is not visible. The expected colour is empty there, and near()
        // would accept any pixel for it.
        if (c.bands == 3) {
            EXPECT_TRUE(near(pixel(back, 5, 5), left));
        } else {
            EXPECT_NEAR(pixel(back, 5, 5)[3], 0, 1);
        }
        EXPECT_TRUE(near(pixel(back, 35, 5), kBlue, 16));
    }
    // After nine successful conversions, including WebP with its temporary PNG, nothing temporary
    // may be left behind.
    EXPECT_EQ(temporaryItems(), std::vector<std::string>{});
}

TEST_F(ImageConvertTest, NoMetadataOrOrientationIsWritten) {
    vips::VImage picture = strips(30, 20, {kRed, kGreen});
    picture = picture.icc_transform("srgb");  // attaches a colour profile
    // Orientation 6 asks the viewer for a quarter turn clockwise, so the stored 60 × 20 picture
    // should come out as 20 × 60.
    picture.set("orientation", 6);
    std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
    // The bytes are copied into the image, so it does not depend on the lifetime of the local
    // string.
    vips_image_set_blob_copy(picture.get_image(), "xmp-data", xmp.data(), xmp.size());
    auto input = saved(picture, root / "tagged.jpg");
    vips::VImage source = vips::VImage::new_from_file(input.c_str());
    // The input must really carry metadata, or the checks below would pass without anything having
    // been removed. A type of 0 means that the field is absent.
    ASSERT_TRUE(source.get_typeof("exif-data"));
    ASSERT_TRUE(source.get_typeof("icc-profile-data"));

    for (const char* name : {"clean.jpg", "clean.png", "clean.tif", "clean.heic"}) {
        SCOPED_TRACE(name);
        ImageEngine::convert(input, with(FileTool::metadata), root / name, control);
        vips::VImage back = vips::VImage::new_from_file((root / name).c_str());
        for (const char* field : {"exif-data", "xmp-data", "icc-profile-data"}) {
            EXPECT_EQ(back.get_typeof(field), 0u) << field;
        }
        // TIFF's reader reports the default orientation when none is stored.
        if (back.get_typeof("orientation")) {
            EXPECT_EQ(back.get_int("orientation"), 1);
        }
        EXPECT_EQ(back.width(), 20);  // the quarter turn is applied to the pixels
        EXPECT_EQ(back.height(), 60);
    }
}

// When one side is zero or negative it follows from the other: 333 × 100 ÷ 999 = 33.3 is cut to
// 33. Two given sides are used as they are, even if that distorts the picture, and two zeros keep
// the size. A result of 0 pixels, or a side of 40000, breaks the size rule.
TEST_F(ImageConvertTest, ResizeFollowsTheOtherSideAndMayEnlarge) {
    struct Case {
        int width, height;
        std::int64_t w, h;
        std::optional<std::pair<int, int>> expected;  // nullopt: the size message
    } cases[] = {
        {1000, 1, 100, 0, std::nullopt},   // height 0.1 truncates to 0
        {1000, 500, 4000, 0, std::pair{4000, 2000}},
        {1000, 500, 0, 250, std::pair{500, 250}},
        {1000, 500, 300, 300, std::pair{300, 300}},
        {1000, 500, 0, 0, std::pair{1000, 500}},
        {999, 333, 100, -1, std::pair{100, 33}},
        {300, 200, 40'000, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " + std::to_string(c.w) +
                     " x " + std::to_string(c.h));
        // Each case overwrites the same input file, which relies on the libvips operation cache
        // being off; a cached load could return the previous picture.
        auto input = saved(solid(c.width, c.height, kGreen), root / "big.png");
        ConversionOptions options = with(FileTool::resize);
        options.width = c.w;
        options.height = c.h;
        // Without this, the output of an earlier case could be taken for the result of this one.
        std::filesystem::remove(root / "resized.png");
        std::string result = outcome(input, options, root / "resized.png");
        if (!c.expected) {
            EXPECT_EQ(result, texts::kImageSize);
            continue;
        }
        ASSERT_EQ(result, "written");
        vips::VImage back = loaded(root / "resized.png");
        EXPECT_EQ(back.width(), c.expected->first);
        EXPECT_EQ(back.height(), c.expected->second);
        // The last corner is sampled because scaling that mixes in pixels from beyond the border
        // would darken it first.
        EXPECT_TRUE(near(pixel(back, back.width() - 1, back.height() - 1), kGreen, 2));
    }
}

TEST_F(ImageConvertTest, ReductionsOfTurnedAndTransparentImagesKeepTheirLook) {
    vips::VImage turned = strips(300, 300, {kRed, kBlue});
    turned.set("orientation", 6);
    auto jpeg = saved(turned, root / "turned.jpg");
    ConversionOptions options = with(FileTool::compress);
    // The width applies to the picture as seen, after the turn: 600 × 300 becomes 300 × 600 and is
    // reduced to 100 × 200. The red strip, stored on the left, ends up on top.
    options.width = 100;
    ImageEngine::convert(jpeg, options, root / "small.png", control);
    vips::VImage small = loaded(root / "small.png");
    EXPECT_EQ(small.width(), 100);
    EXPECT_EQ(small.height(), 200);
    EXPECT_TRUE(near(pixel(small, 50, 40), kRed));
    EXPECT_TRUE(near(pixel(small, 50, 160), kBlue));

    // Fully transparent red must not tint the blue edge when averaged.
    auto png = saved(strips(64, 64, {{255, 0, 0, 0}, {0, 0, 255, 255}}), root / "alpha.png");
    // The 128 × 64 picture becomes 37 wide and 64 × 37 ÷ 128 = 18.5, cut to 18, high. The seam
    // falls inside a column, at 18.5, so the columns from 17 to 21 cover the blended edge.
    options.width = 37;
    ImageEngine::convert(png, options, root / "alpha-small.png", control);
    vips::VImage reduced = loaded(root / "alpha-small.png");
    ASSERT_EQ(reduced.width(), 37);
    ASSERT_EQ(reduced.height(), 18);
    for (int x = 17; x < 22; ++x) {
        auto value = pixel(reduced, x, 9);
        // Nearly transparent pixels are skipped, because dividing the colour by a tiny alpha
        // magnifies rounding errors.
        if (value[3] > 32) {
            EXPECT_LT(value[0], 24) << "red bleeds in at x " << x;
        }
    }
}

// For 16:9 the ideal height is 1000 × 9 ÷ 16 = 562.5. Centred, it spans 218.75 to 781.25, which
// widens to rows 218 up to 782, so 564 rows. Positions are limited to 0 to 1, and NaN counts as 0:
// a y of 7 acts as 1 and spans 437.5 to 1000, giving 563 rows from 437. Empty parts between colons
// are ignored. An infinite ratio gets past the aspect check but leaves no height to cut.
TEST_F(ImageConvertTest, AspectCropsAreRoundedOutwardAndPlaced) {
    auto input = saved(verticalRamp(1000, 1000), root / "ramp.png");
    struct Case {
        std::string aspect;
        double x, y;
        std::string result;
        int width, height, topRow;
    } cases[] = {
        {"16:9", 0.5, 0.5, "written", 1000, 564, 218},
        {"::16::9", 0.5, 0.5, "written", 1000, 564, 218},
        {"+16:9", 0.5, 7, "written", 1000, 563, 437},
        {"16:9", 0.5, -3, "written", 1000, 563, 0},
        {"16:9", 0.5, std::nan(""), "written", 1000, 563, 0},
        {"1:2", -3, 0, "written", 500, 1000, 0},
        {"16:0", 0.5, 0.5, texts::kInvalidAspect, 0, 0, 0},
        {"abc", 0.5, 0.5, texts::kInvalidAspect, 0, 0, 0},
        {"4:3:2", 0.5, 0.5, texts::kInvalidAspect, 0, 0, 0},
        {"-4:3", 0.5, 0.5, texts::kInvalidAspect, 0, 0, 0},
        {"nan:1", 0.5, 0.5, texts::kInvalidAspect, 0, 0, 0},
        {"inf:1", 0.5, 0.5, texts::kCropNotCreated, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        ConversionOptions options = with(FileTool::crop);
        options.aspect = c.aspect;
        options.cropX = c.x;
        options.cropY = c.y;
        std::filesystem::remove(root / "crop.png");
        ASSERT_EQ(outcome(input, options, root / "crop.png"), c.result);
        if (c.result != "written") {
            EXPECT_FALSE(std::filesystem::exists(root / "crop.png"));
            continue;
        }
        vips::VImage back = loaded(root / "crop.png");
        EXPECT_EQ(back.width(), c.width);
        EXPECT_EQ(back.height(), c.height);
        // The grey at the top left tells which source row the crop starts at. One grey step covers
        // about four rows, so the match is that precise.
        EXPECT_EQ(pixel(back, 0, 0)[0], pixel(verticalRamp(1, 1000), 0, c.topRow)[0]);
    }
}

TEST_F(ImageConvertTest, AnExplicitCropWinsOverTheAspect) {
    auto input = saved(strips(50, 100, {kRed, kBlue}), root / "two.png");
    ConversionOptions options = with(FileTool::crop);
    // This text would be refused if it were parsed, so success shows that the rectangle is used
    // without looking at the aspect.
    options.aspect = "abc";
    // On the 100 × 100 picture this covers x 50 to 100 and y 25 to 75, which lies wholly in the
    // blue strip.
    options.cropRect = NormalizedCrop{0.5, 0.25, 0.5, 0.5};
    ASSERT_EQ(outcome(input, options, root / "cut.png"), "written");
    vips::VImage back = loaded(root / "cut.png");
    EXPECT_EQ(back.width(), 50);
    EXPECT_EQ(back.height(), 50);
    EXPECT_TRUE(near(pixel(back, 0, 0), kBlue, 0));

    options.cropRect = NormalizedCrop{0.8, 0, 0.5, 1};
    EXPECT_EQ(outcome(input, options, root / "outside.png"), texts::kCropOutside);
    // A width of 0.001 × 100 rounds down to 0 pixels, which has its own message, apart from that
    // of a rectangle reaching past the edge.
    options.cropRect = NormalizedCrop{0, 0, 0.001, 1};
    EXPECT_EQ(outcome(input, options, root / "thin.png"), texts::kCropTooSmall);
}

TEST_F(ImageConvertTest, ACancelledJobWritesNothing) {
    auto input = saved(solid(20, 20, kRed), root / "input.png");
    // Cancelled before the work starts. Decoding takes no control, so in the second check below it
    // is encode that has to notice the cancellation.
    control.cancel();
    for (const char* name : {"out.png", "out.jpg", "out.webp"}) {
        EXPECT_THROW(ImageEngine::convert(input, ConversionOptions{}, root / "out" / name, control), CancellationError);
        EXPECT_THROW(ImageEngine::encode(ImageEngine::decode(input), root / name, 0.8, control), CancellationError);
        EXPECT_FALSE(std::filesystem::exists(root / name));
    }
}

// A failed write must surface as the engine's own message for PNG, JPEG and TIFF alike.
TEST_F(ImageConvertTest, EncodingIntoAMissingFolderFails) {
    Image image = ImageEngine::decode(saved(solid(4, 4, kRed), root / "input.png"));
    for (const char* name : {"out.png", "out.jpg", "out.tif"}) {
        try {
            ImageEngine::encode(image, root / "missing" / name, 0.8, control);
            ADD_FAILURE() << name;
        } catch (const VarnelError& error) {
            EXPECT_STREQ(error.what(), texts::kEncodeFailed);
        }
    }
}

// In floating point 0.29 × 100 is slightly less than 29, so truncation gives 28 where rounding
// would give 29.
TEST_F(ImageConvertTest, WebPArgumentsTruncateTheQuality) {
    struct Case {
        double quality;
        std::string value;
    } cases[] = {{0.29, "28"}, {0.82, "82"}, {1, "100"}, {0.1, "10"}};
    for (const Case& c : cases) {
        // ffmpeg applies an option to the next file named, so the quality has to stand after the
        // input and before the output.
        EXPECT_EQ(ImageEngine::webpArguments("/work/a.png", c.quality, "/work/b.webp"),
                  (std::vector<std::string>{"-nostdin", "-v", "error", "-i", "/work/a.png", "-quality", c.value,
                                            "/work/b.webp"}));
    }
}

// The three calls share one folder: a success, an engine that exits with an error, and no engine.
// The finished file stays there throughout, so a leftover temporary would show up as a second
// name.
TEST_F(ImageConvertTest, WebPTemporaryPNGIsRemovedInEveryCase) {
    Image image = ImageEngine::decode(saved(solid(12, 8, {0, 255, 0, 100}), root / "input.png"));
    auto work = folder("work");
    ImageEngine::encodeWebP(image, work / "made.webp", 0.8, control, std::filesystem::path("/usr/bin/ffmpeg"));
    EXPECT_EQ(folderItems(work), std::vector<std::string>{"made.webp"});
    vips::VImage back = loaded(work / "made.webp");
    EXPECT_EQ(back.width(), 12);
    EXPECT_EQ(back.bands(), 4);

    // /bin/false ignores its arguments and exits with a failure, which stands for an encoder that
    // starts but produces nothing.
    EXPECT_THROW(ImageEngine::encodeWebP(image, work / "failed.webp", 0.8, control, std::filesystem::path("/bin/false")),
                 std::exception);
    EXPECT_EQ(folderItems(work), std::vector<std::string>{"made.webp"});

    try {
        ImageEngine::encodeWebP(image, work / "none.webp", 0.8, control, std::nullopt);
        ADD_FAILURE();
    } catch (const VarnelError& error) {
        EXPECT_STREQ(error.what(), texts::kMediaEngineMissing);
    }
    EXPECT_EQ(folderItems(work), std::vector<std::string>{"made.webp"});
}

}  // namespace
}  // namespace varnel
