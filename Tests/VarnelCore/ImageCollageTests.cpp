/*
 * Tests collage building and QR code reading on pictures drawn by the fixture helpers. Inputs and
 * collages are real files under root, and a finished collage is judged by loading it back.
 * Expected sizes and sample points rest on square cells of 640 pixels with the gap between and
 * around them. Refusal tests pass absent inputs, so the error that comes back shows which check
 * ran first.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/ImageEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using namespace varnel::testing;

class ImageCollageTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // This also sets libvips's operation cache to zero entries, which matters because inputs()
        // rewrites the same file names on each call.
        startVips();
    }
    std::vector<std::filesystem::path> inputs(int count) {
        std::vector<std::filesystem::path> paths;
        for (int i = 0; i < count; ++i) {
            // Wide pictures whose centred square is green.
            paths.push_back(saved(strips(100, 100, {kRed, kGreen, kBlue}), root / ("in" + std::to_string(i) + ".png")));
        }
        return paths;
    }
    ConversionOptions layout(std::int64_t columns, std::int64_t gap) {
        ConversionOptions options;
        options.tool = FileTool::collage;
        options.columns = columns;
        options.gap = gap;
        return options;
    }
    JobControl control;
};

// Width is 640 per column plus one gap more than there are columns: 4 × 640 + 5 × 16 = 2640. Five
// inputs need two rows, so the height is 2 × 640 + 3 × 16 = 1328. Three inputs shrink a
// four-column layout to three: 3 × 640 + 4 × 16 = 1984.
TEST_F(ImageCollageTest, GridSizeFollowsColumnsInputsAndGap) {
    struct Case {
        int count;
        std::int64_t columns, gap;
        int width, height;
    } cases[] = {
        {5, 4, 16, 2640, 1328},
        {3, 4, 16, 1984, 672},
        {2, 2, 0, 1280, 640},
        {1, 1, 100, 840, 840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.columns));
        ImageEngine::collage(inputs(c.count), layout(c.columns, c.gap), root / "grid.png", control);
        vips::VImage grid = loaded(root / "grid.png");
        EXPECT_EQ(grid.width(), c.width);
        EXPECT_EQ(grid.height(), c.height);
        EXPECT_EQ(grid.bands(), 3);
        std::filesystem::remove(root / "grid.png");
    }
}

TEST_F(ImageCollageTest, CellsHoldCentredSquaresAndEmptyCellsStayWhite) {
    std::vector<std::filesystem::path> paths = inputs(4);
    // A transparent picture lands on white.
    paths.push_back(saved(solid(50, 80, {0, 0, 0, 0}), root / "clear.png"));
    // Five pictures in four columns leave the clear one first in the second row, followed by three
    // empty cells.
    ImageEngine::collage(paths, layout(4, 16), root / "grid.png", control);
    vips::VImage grid = loaded(root / "grid.png");
    for (int column = 0; column < 4; ++column) {
        // Cells repeat every 640 + 16 = 656 pixels, and the second row starts at 16 + 656 = 672.
        // The green samples sit one pixel inside two opposite corners, where a square cut off
        // centre would show red or blue.
        int left = 16 + column * 656;
        EXPECT_TRUE(near(pixel(grid, left + 1, 17), kGreen, 0)) << column;
        EXPECT_TRUE(near(pixel(grid, left + 638, 16 + 638), kGreen, 0)) << column;
        EXPECT_TRUE(near(pixel(grid, left + 320, 672 + 320), kWhite, 0)) << column;  // clear or empty
    }
    EXPECT_TRUE(near(pixel(grid, 8, 8), kWhite, 0));        // the gap
    EXPECT_TRUE(near(pixel(grid, 16 + 640 + 8, 100), kWhite, 0));
}

TEST_F(ImageCollageTest, LayoutOutOfRangeIsRefusedBeforeAnyInputIsRead) {
    std::vector<std::filesystem::path> absent = {root / "absent-1.png", root / "absent-2.png"};
    // The pairs step just past each end of the accepted ranges, 1 to 4 columns and a gap of 0 to
    // 100.
    for (auto [columns, gap] : {std::pair<std::int64_t, std::int64_t>{0, 16}, {5, 16}, {2, 101}, {2, -1}}) {
        try {
            ImageEngine::collage(absent, layout(columns, gap), root / "grid.png", control);
            ADD_FAILURE() << columns << ", " << gap;
        } catch (const VarnelError& error) {
            EXPECT_STREQ(error.what(), texts::kCollageLayout);
        }
    }
    // In range, the first absent input is what fails.
    EXPECT_THROW(ImageEngine::collage(absent, layout(2, 16), root / "grid.png", control), VarnelError);
    EXPECT_FALSE(std::filesystem::exists(root / "grid.png"));
}

TEST_F(ImageCollageTest, TooManyRowsBreakTheSizeRuleAndCancellingStopsIt) {
    // The height would be 50 × 640 + 51 × 16 = 32816, over the side limit of 32768; 49 rows would
    // need 32160 and fit. The size message, despite the absent files, shows that the size is
    // worked out before reading.
    std::vector<std::filesystem::path> many(99, root / "absent.png");  // 50 rows of 2 at gap 16
    try {
        ImageEngine::collage(many, layout(2, 16), root / "grid.png", control);
        ADD_FAILURE();
    } catch (const VarnelError& error) {
        EXPECT_STREQ(error.what(), texts::kImageSize);
    }
    control.cancel();
    // The inputs exist this time, so a failed read cannot be mistaken for the cancellation. The
    // cancel has to follow the size check, which uses the same control.
    EXPECT_THROW(ImageEngine::collage(inputs(2), layout(2, 16), root / "grid.png", control), CancellationError);
    EXPECT_FALSE(std::filesystem::exists(root / "grid.png"));
}

// Repeated codes must be reported once per occurrence, and a picture without codes gives an empty
// list, not an error. The tilted case sets a white background because the corners opened by the
// turn would otherwise be filled with black.
TEST_F(ImageCollageTest, QRCodesAreReadInFullWithDuplicatesKept) {
    vips::VImage code = qrCode("https://example.com/a", 200);
    vips::VImage other = qrCode("second code", 200);
    vips::VImage blank = solid(200, 200, kWhite);
    struct Case {
        std::string name;
        vips::VImage image;
        std::vector<std::string> expected;
    } cases[] = {
        {"one", code, {"https://example.com/a"}},
        {"none", blank, {}},
        {"two identical", code.join(blank, VIPS_DIRECTION_HORIZONTAL).join(code, VIPS_DIRECTION_HORIZONTAL),
         {"https://example.com/a", "https://example.com/a"}},
        {"turned", code.rot(VIPS_ANGLE_D90), {"https://example.com/a"}},
        {"tilted", code.similarity(vips::VImage::option()->set("angle", 30.0)->set("background", kWhite)),
         {"https://example.com/a"}},
        {"unicode", qrCode("Grüße, 日本", 240), {"Grüße, 日本"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = ImageEngine::decode(saved(c.image, root / (c.name + ".png")));
        EXPECT_EQ(ImageEngine::readQR(image), c.expected);
    }
    Image both = ImageEngine::decode(
        saved(code.join(blank, VIPS_DIRECTION_HORIZONTAL).join(other, VIPS_DIRECTION_HORIZONTAL), root / "both.png"));
    std::vector<std::string> found = ImageEngine::readQR(both);
    // The order in which different codes are found is not part of the expectation, so the list is
    // sorted before comparing.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"https://example.com/a", "second code"}));
}

}  // namespace
}  // namespace varnel
