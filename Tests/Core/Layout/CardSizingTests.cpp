/*
 * Checks how a card's size follows from a file's category and pixel size. Images and videos keep a
 * fixed width of 200 and take their height from the aspect ratio, held between 112 and 400, while
 * other files fall back to 200 by 214. The FileInfo overloads must reach the same numbers from the
 * category and pixelSize fields.
 */
#include <gtest/gtest.h>

#include "Files/FileInfo.h"
#include "Layout/CardSizing.h"

namespace tesselwick {
namespace {

TEST(CardSizing, PicturesFollowTheirAspectRatioWithinTheHeightRange) {
    const struct {
        std::optional<FileCategory> category;
        std::optional<Size> pixels;
        // The height is 200 × height ÷ width: 1000 by 1999 gives 399.8 and rounds to 400, while
        // 4000 by 1000 gives 50, which is raised to 112.
        Size card;
    } cases[] = {
        {FileCategory::image, Size{4000, 3000}, {200, 150}},
        {FileCategory::video, Size{1920, 1080}, {200, 113}},  // 112.5 rounds away from zero
        {FileCategory::image, Size{4000, 1000}, {200, 112}},
        {FileCategory::image, Size{1000, 4000}, {200, 400}},
        {FileCategory::image, Size{1000, 2000}, {200, 400}},
        {FileCategory::image, Size{1000, 1999}, {200, 400}},
        {FileCategory::image, Size{1000, 1990}, {200, 398}},
        {FileCategory::image, std::nullopt, {200, 214}},
        {FileCategory::image, Size{0, 3000}, {200, 214}},
        {FileCategory::video, Size{4000, 0}, {200, 214}},
        {FileCategory::image, Size{-4000, 3000}, {200, 214}},
        {FileCategory::pdf, Size{4000, 3000}, {200, 214}},
        {std::nullopt, Size{4000, 3000}, {200, 214}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardSizing::size(c.category, c.pixels), c.card)
            << (c.pixels ? c.pixels->width : -1) << "x" << (c.pixels ? c.pixels->height : -1);
    }
}

TEST(CardSizing, SizeOfFileInfo) {
    EXPECT_EQ(CardSizing::size(static_cast<const FileInfo*>(nullptr)), CardSizing::documentSize);
    FileInfo photo;
    photo.category = FileCategory::image;
    photo.pixelSize = Size{3000, 4000};
    // 200 × 4000 ÷ 3000 is 266.67, which rounds to 267.
    EXPECT_EQ(CardSizing::size(photo), (Size{200, 267}));
    EXPECT_EQ(CardSizing::size(&photo), (Size{200, 267}));
    // pixelSize stays set, so the category alone brings the default size back.
    photo.category = FileCategory::document;
    EXPECT_EQ(CardSizing::size(photo), (Size{200, 214}));
}

TEST(CardSizing, OnlyImagesAndVideosAreMedia) {
    for (FileCategory category : kAllFileCategories) {
        // A category added to kAllFileCategories is expected not to be media until this line names
        // it.
        const bool media = category == FileCategory::image || category == FileCategory::video;
        EXPECT_EQ(CardSizing::isMedia(category), media) << text(category);
    }
    EXPECT_FALSE(CardSizing::isMedia(std::nullopt));
}

}  // namespace
}  // namespace tesselwick
