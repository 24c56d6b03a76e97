/*
 * Checks how a file card looks and behaves: its layout, colours, selection, hover, zoom, video
 * badge and scrubbing. Tests bind an item, its file information and a palette to an ItemLayer, may
 * hand it a thumbnail, then read the sublayers' frames, colours and hidden flags directly. A card
 * without a thumbnail shows an icon, so binding comes first and setThumbnail replaces what the
 * bind put there. Cards come in a plain look, with the name under the picture, and a media look,
 * with the picture filling the card and the text laid over it. Expected frames are exact, so a
 * changed margin shows up here as a failed number.
 */
#include "CanvasLayersSupport.h"
#include "System/VideoFrames.h"

namespace tesselwick {
namespace {

using namespace testing;

class FileCardTest : public LayerTest {
protected:
    // GoogleTest builds a new fixture for each test, so no card state passes from one test to the
    // next; within a test the same layer is often bound several times.
    std::shared_ptr<ItemLayer> layer = ItemLayer::make(ItemKind::file);
    Palette light = lightPalette();
    Palette dark = darkPalette();
};

TEST_F(FileCardTest, PlainCardWithAnIcon) {
    bindCard(*layer, fileItem(Rect(0, 0, 200, 214)), fileInfo("report.pdf", FileCategory::pdf), light);
    EXPECT_TRUE(layer->thumbIsIcon);
    // The icon is a square centred on the backdrop's middle: 39.8 + 120.4 / 2 = 100 across and
    // 17.8 + 60.2 = 78 down, the centre of (8, 4, 184, 148).
    expectRect(layer->thumb->frame(), Rect(39.8, 17.8, 120.4, 120.4));
    EXPECT_FALSE(layer->thumb->shadowPath());
    EXPECT_EQ(layer->backdrop->frame(), Rect(8, 4, 184, 148));
    EXPECT_EQ(layer->title->frame(), Rect(6, 156, 188, 16));
    EXPECT_EQ(layer->title->string(), "report.pdf");
    // The pill follows the measured name and not the title's frame: 5 points wider on both sides,
    // centred in the 200-point card, and starting one point above the title.
    EXPECT_EQ(layer->namePill->frame(), Rect((200 - layer->nameWidth) / 2 - 5, 155, layer->nameWidth + 10, 17));
    EXPECT_EQ(layer->detail->frame(), Rect(4, 173, 192, 14));
    EXPECT_EQ(layer->detail->string(), "1.5 kB");
    EXPECT_TRUE(layer->mediaShade->isHidden());
    EXPECT_TRUE(layer->playBadge->isHidden());
    EXPECT_EQ(layer->cornerRadius(), 0);
}

TEST_F(FileCardTest, PlainThumbnailsKeepTheirAspectOnTheAreasBottom) {
    struct Case {
        int width, height;
        Rect frame;
    };
    // The pictures fit an area 176 × 140 at (12, 8), whose bottom is at 148. 400×100 is limited by
    // width: scale 0.44 gives 176×44, so its top is 148 − 44 = 104. 50×100 is limited by height
    // and is enlarged by 1.4 to 70×140, centred at x = 100 − 35 = 65. 300×200 comes to a height of
    // 117.33, which is widened to whole points: top 30, height 118.
    for (const Case& c : std::vector<Case>{{400, 100, Rect(12, 104, 176, 44)}, {50, 100, Rect(65, 8, 70, 140)},
                                           {300, 200, Rect(12, 30, 176, 118)}}) {
        bindCard(*layer, fileItem(Rect(0, 0, 200, 214)), fileInfo("a.pdf", FileCategory::pdf), light);
        layer->setThumbnail(solidImage(c.width, c.height, 0xff336699), false);
        EXPECT_FALSE(layer->thumbIsIcon);
        EXPECT_EQ(layer->thumb->frame(), c.frame) << c.width << "×" << c.height;
        ASSERT_TRUE(layer->thumb->shadowPath());
        // The shadow path is in the thumbnail layer's own coordinates, so it starts at 0, 0
        // whatever the layer's place on the card.
        EXPECT_EQ(layer->thumb->shadowPath()->asRect(), Rect(0, 0, c.frame.width(), c.frame.height()));
        EXPECT_EQ(layer->currentImage()->width(), c.width);
        // Shown without a copy.
        EXPECT_EQ(layer->thumb->contents().constBits(), layer->currentImage()->bytes());
    }
}

// Scaled copies are kept by the shown image's identity: a thumbnail shown again,
// by this card or a pooled one, must be the same image, and another thumbnail not.
TEST_F(FileCardTest, TheSameThumbnailShowsAsTheSameImageOnAnyCard) {
    // Two separate images with equal pixels: a cache keyed by content or by size would mix them
    // up, and the checks below would catch it.
    PixelImagePointer first = solidImage(64, 48, 0xff336699), second = solidImage(64, 48, 0xff336699);
    auto other = ItemLayer::make(ItemKind::file);
    for (auto* card : {layer.get(), other.get()})
        bindCard(*card, fileItem(Rect(0, 0, 200, 214)), fileInfo("a.jpg", FileCategory::image), light);
    layer->setThumbnail(first, false);
    // Qt's cacheKey stays equal between copies that share the same pixel data and differs for data
    // made separately, so it tells whether an image was reused or built again.
    qint64 shown = layer->thumb->contents().cacheKey();
    layer->setThumbnail(second, false);
    EXPECT_NE(layer->thumb->contents().cacheKey(), shown) << "equal pixels, another image";
    // The second card never saw this image before, so an equal key shows that the sharing reaches
    // across cards and is not held by one layer.
    other->setThumbnail(first, false);
    EXPECT_EQ(other->thumb->contents().cacheKey(), shown);
    // The first image returns after another one was shown in between; remembering just the latest
    // image would not be enough to pass.
    layer->setThumbnail(first, false);
    EXPECT_EQ(layer->thumb->contents().cacheKey(), shown);
    EXPECT_EQ(layer->thumb->contents().constBits(), first->bytes());
}

TEST_F(FileCardTest, NarrowCardKeepsTheFixedThumbnailArea) {
    bindCard(*layer, fileItem(Rect(0, 0, 150, 214)), fileInfo("a.pdf", FileCategory::pdf), light);
    // The backdrop keeps its 184 points and so ends at 192, beyond the 150-point card. The text
    // lines do follow the card's width: 150 − 12 = 138 for the name and 150 − 8 = 142 for the
    // detail.
    EXPECT_EQ(layer->backdrop->frame(), Rect(8, 4, 184, 148));
    EXPECT_EQ(layer->title->frame().width(), 138);
    EXPECT_EQ(layer->detail->frame(), Rect(4, 173, 142, 14));
}

TEST_F(FileCardTest, NamesAndDetailLines) {
    struct Case {
        const char* what;
        std::optional<std::string> path;
        std::optional<FileInfo> info;
        std::string name, detail;
        bool secondary;
    };
    FileInfo folder = fileInfo("Projects", FileCategory::folder, 0);
    folder.isDirectory = true;
    // A package is a directory too, so the package flag has to win over the directory flag: the
    // detail shows the size, in decimal units (2,500,000 bytes is 2.5 MB), and not "Folder".
    FileInfo package = fileInfo("Tool.app", FileCategory::application, 2'500'000);
    package.isDirectory = true;
    package.isPackage = true;
    // Without file information the name falls back to the last part of the path, and without a
    // path to a fixed text. Both cases count as missing and use the secondary text colour.
    const std::vector<Case> cases{
        {"no info, no path", std::nullopt, std::nullopt, "Missing file", "Not found", true},
        {"no info", "/gone/Plan.txt", std::nullopt, "Plan.txt", "Not found", true},
        {"folder", "/files/Projects", folder, "Projects", "Folder", false},
        {"package", "/files/Tool.app", package, "Tool.app", "2.5 MB", false},
    };
    for (const Case& c : cases) {
        CanvasItem item = fileItem(Rect(0, 0, 200, 214));
        item.path = c.path;
        // The same layer is bound for every case, so each bind must also replace the text and
        // colour left by the case before.
        bindCard(*layer, item, c.info, light);
        EXPECT_EQ(layer->title->string(), c.name) << c.what;
        EXPECT_EQ(layer->detail->string(), c.detail) << c.what;
        EXPECT_EQ(layer->title->foregroundColor(), layerColor(c.secondary ? light.secondaryText : light.text)) << c.what;
    }
}

TEST_F(FileCardTest, ColoursAndSelectionLightAndDark) {
    CanvasItem item = fileItem(Rect(0, 0, 200, 214));
    for (const Palette* p : {&light, &dark}) {
        // The tint is in place before the selected card is bound; the pill's expected colour is
        // derived from this green.
        layer->tintColor = CanvasColor::green;
        bindCard(*layer, item, fileInfo("a.pdf", FileCategory::pdf), *p, true);
        layer->setThumbnail(solidImage(40, 30, 0xff808080), false);
        // The backdrop of a selected card is a thin veil: white at 0.14 on the dark palette, black
        // at 0.09 on the light one.
        expectColor(layer->backdrop->backgroundColor(), p->isDark ? 1 : 0, p->isDark ? 1 : 0, p->isDark ? 1 : 0,
                    p->isDark ? 0.14 : 0.09, "backdrop");
        EXPECT_EQ(layer->namePill->backgroundColor(), layerColor(p->selectionTint(CanvasColor::green)));
        // The selected name has the same near-black in both palettes, because it is drawn on the
        // tinted pill and not on the canvas.
        expectColor(layer->title->foregroundColor(), 0.08, 0.08, 0.08, 1, "selected name");
        if (p->isDark) expectColor(layer->detail->foregroundColor(), 0.4, 0.62, 1.0, 1, "detail");
        else expectColor(layer->detail->foregroundColor(), 0.16, 0.42, 0.86, 1, "detail");
        EXPECT_DOUBLE_EQ(layer->thumb->shadowOpacity(), p->isDark ? 0.5 : 0.22);
        EXPECT_DOUBLE_EQ(layer->thumb->shadowRadius(), 2);
        EXPECT_DOUBLE_EQ(layer->thumb->borderWidth(), 0.5);
        EXPECT_EQ(layer->thumb->borderColor(), layerColor(p->cardBorder));

        // applySelection repaints from the flag without a new bind: both fills turn clear and the
        // name takes the palette's text colour again.
        layer->isSelected = false;
        layer->applySelection(*p);
        EXPECT_TRUE(layer->backdrop->backgroundColor().isClear());
        EXPECT_TRUE(layer->namePill->backgroundColor().isClear());
        EXPECT_EQ(layer->title->foregroundColor(), layerColor(p->text));
        // The layer is put back to its reusable state before the second palette is tried on it.
        layer->prepareForReuse();
    }
}

TEST_F(FileCardTest, MediaLayoutAndColours) {
    CanvasItem item = fileItem(Rect(0, 0, 200, 300), "/files/beach.jpg");
    bindCard(*layer, item, fileInfo("beach.jpg", FileCategory::image), dark, true, 0.5);
    EXPECT_TRUE(layer->isMedia);
    EXPECT_TRUE(layer->backdrop->isHidden());
    EXPECT_TRUE(layer->namePill->isHidden());
    EXPECT_EQ(layer->cornerRadius(), 10);
    EXPECT_EQ(layer->thumb->frame(), Rect(100 - 42, 150 - 42, 84, 84));  // icon: 0.42 × 200
    EXPECT_EQ(layer->thumb->contentsGravity(), ContentsGravity::resizeAspect);
    EXPECT_EQ(layer->backgroundColor(), layerColor(dark.thumbBackground));
    EXPECT_EQ(layer->shadowOpacity(), 0);
    // The shade covers the lowest 64 points, 300 − 64 = 236. Since y grows downwards, the two maxY
    // corners are the bottom ones, where the shade meets the card's rounded edge.
    EXPECT_EQ(layer->mediaShade->frame(), Rect(0, 236, 200, 64));
    EXPECT_EQ(layer->mediaShade->maskedCorners(), unsigned(minXMaxYCorner | maxXMaxYCorner));
    // The name ends at 262 + 17 = 279, exactly where the detail line starts; both are inset by 10
    // points, so they are 200 − 20 = 180 wide.
    EXPECT_EQ(layer->title->frame(), Rect(10, 262, 180, 17));
    EXPECT_EQ(layer->detail->frame(), Rect(10, 279, 180, 14));
    EXPECT_FALSE(layer->title->isWrapped());
    EXPECT_EQ(layer->title->truncationMode(), TextLayer::TruncationMode::middle);
    EXPECT_EQ(layer->title->alignmentMode(), TextLayer::AlignmentMode::left);
    EXPECT_TRUE(layer->playBadge->isHidden());
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 6);  // 3 ÷ 0.5
    layer->applyZoom(2);
    // At zoom 2 the same division would give 1.5, but the border stays at 2.5: it does not thin
    // out without limit as the zoom grows.
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 2.5);

    layer->setThumbnail(solidImage(200, 300, 0xff336699), false);
    EXPECT_EQ(layer->thumb->frame(), Rect(0, 0, 200, 300));
    EXPECT_TRUE(layer->thumb->masksToBounds());
    EXPECT_EQ(layer->thumb->cornerRadius(), 10);
    EXPECT_EQ(layer->thumb->contentsGravity(), ContentsGravity::resizeAspectFill);
    // The picture now covers the whole card, so the background that stood behind the icon is
    // dropped and the card gains the shadow it lacked before.
    EXPECT_TRUE(layer->backgroundColor().isClear());
    EXPECT_DOUBLE_EQ(layer->shadowOpacity(), 0.45);
    expectColor(layer->detail->foregroundColor(), 1, 1, 1, 0.82);
}

TEST_F(FileCardTest, WhatShowsByHoverSelectionAndZoom) {
    struct Case {
        bool media, hovered, selected;
        double zoom;
        bool nameShown;
    };
    // The name appears from zoom 0.3 upwards, with 0.3 itself included. Media cards also need
    // hover or selection, and the last case shows that the zoom limit wins over both together.
    const std::vector<Case> cases{
        {false, false, false, 0.29, false}, {false, false, false, 0.3, true},  {true, false, false, 1, false},
        {true, true, false, 1, true},       {true, false, true, 1, true},      {true, true, true, 0.29, false},
    };
    for (const Case& c : cases) {
        // A new card for each case keeps the hover state of the previous case from deciding this
        // one.
        auto card = ItemLayer::make(ItemKind::file);
        FileInfo info = c.media ? fileInfo("a.jpg", FileCategory::image) : fileInfo("a.pdf", FileCategory::pdf);
        bindCard(*card, fileItem(Rect(0, 0, 200, 214)), info, light, c.selected, c.zoom);
        card->setHovered(c.hovered);
        EXPECT_EQ(!card->title->isHidden(), c.nameShown) << c.media << c.hovered << c.selected << c.zoom;
        EXPECT_EQ(!card->detail->isHidden(), c.nameShown);
        if (c.media) EXPECT_EQ(!card->mediaShade->isHidden(), c.nameShown);
        else EXPECT_EQ(!card->namePill->isHidden(), c.nameShown);
        EXPECT_FALSE(card->thumb->isHidden());
    }
}

TEST_F(FileCardTest, VideoChromeAndScrubbing) {
    CanvasItem item = fileItem(Rect(0, 0, 200, 113), "/files/clip.mp4");
    FileInfo info = fileInfo("clip.mp4", FileCategory::video);
    bindCard(*layer, item, info, light);
    EXPECT_FALSE(layer->playBadge->isHidden());
    EXPECT_EQ(layer->playBadge->frame(), Rect(8, 8, 24, 24));  // a circle with the play symbol only
    // The badge is 24 points across, and the play symbol sits half a point right of its centre:
    // 7.5 + 5 = 12.5.
    EXPECT_EQ(layer->playIcon->frame(), Rect(7.5, 7, 10, 10));
    EXPECT_TRUE(layer->durationText->isHidden());

    layer->videoDuration = 75;
    // The duration is set by hand here, so the badge has to be laid out again explicitly to make
    // room for the text.
    layer->layoutVideoChrome();
    EXPECT_EQ(layer->durationText->string(), VideoFrames::timeText(75));
    // The width depends on the installed font, so it is measured with the same font instead of
    // written as a number, and rounded up to whole points.
    const double w = std::ceil(QFontMetricsF(ItemLayer::systemFont(11, QFont::DemiBold))
                                   .horizontalAdvance(QString::fromStdString(VideoFrames::timeText(75))));
    EXPECT_EQ(layer->playBadge->frame(), Rect(8, 8, w + 31, 24));
    // The text frame ends at 22 + w + 2 = w + 24, which leaves 7 points to the badge's right edge
    // at w + 31.
    EXPECT_EQ(layer->durationText->frame(), Rect(22, 4.5, w + 2, 15));
    EXPECT_FALSE(layer->durationText->isHidden());

    PixelImagePointer resting = solidImage(20, 10, 0xff00ff00);
    layer->setThumbnail(resting, false);
    // While scrubbing, the badge shows the time at the pointer and not the length: 0.5 × 75 = 37.5
    // seconds. The track is 200 − 2 × 10 = 180 points wide, and its fill is half of that, 90.
    layer->showScrub(solidImage(20, 10, 0xffff0000), 0.5);
    EXPECT_EQ(layer->durationText->string(), VideoFrames::timeText(37.5));
    EXPECT_FALSE(layer->scrubTrack->isHidden());
    EXPECT_EQ(layer->scrubTrack->frame(), Rect(10, 105, 180, 3));
    EXPECT_EQ(layer->scrubFill->frame(), Rect(0, 0, 90, 3));
    // A thumbnail arriving while scrubbing waits for the end.
    PixelImagePointer newer = solidImage(20, 10, 0xff0000ff);
    layer->setThumbnail(newer, false);
    EXPECT_NE(layer->currentImage(), newer);
    // Rebinding the same video keeps its duration and scrub.
    bindCard(*layer, item, info, light);
    EXPECT_EQ(layer->videoDuration, 75);
    EXPECT_EQ(layer->scrubFraction, 0.5);
    layer->endScrub();
    // Ending the scrub shows the thumbnail that arrived meanwhile, not the one that was resting
    // when the scrub began.
    EXPECT_EQ(layer->currentImage(), newer);
    EXPECT_TRUE(layer->scrubTrack->isHidden());
    EXPECT_FALSE(layer->scrubFraction);

    // The card is recycled in the middle of a scrub, without endScrub, and then bound to another
    // video. The old duration, scrub position and kept picture must all be gone, or the new card
    // would show the first video's state.
    layer->showScrub(nullptr, 0.2);
    layer->prepareForReuse();
    bindCard(*layer, fileItem(Rect(0, 0, 200, 113), "/files/other.mp4"), fileInfo("other.mp4", FileCategory::video),
             light);
    EXPECT_FALSE(layer->videoDuration);
    EXPECT_FALSE(layer->scrubFraction);
    EXPECT_FALSE(layer->restingContents);
    EXPECT_TRUE(layer->scrubTrack->isHidden());
}

TEST_F(FileCardTest, ContentsScalesFollowZoomAndAreWrittenOnlyOnChange) {
    bindCard(*layer, fileItem(Rect(0, 0, 200, 214)), fileInfo("a.pdf", FileCategory::pdf), light, false, 1);
    EXPECT_EQ(layer->title->contentsScale(), 2);
    struct Case {
        double zoom, scale;
    };
    // The scale is twice the zoom, rounded up to a quarter step and held between 1 and 12: 1.01
    // gives 2.02 and so 2.25, 0.2 gives 0.4 and so 1, 100 gives 12. NaN and −1 are ignored and
    // leave the earlier zoom in force, so they expect 12 just because they follow 100; the order
    // of the cases matters.
    for (const Case& c : std::vector<Case>{{1.01, 2.25}, {0.2, 1}, {5, 10}, {100, 12}, {std::nan(""), 12}, {-1, 12},
                                           {0.3, 1}}) {
        layer->applyZoom(c.zoom);
        EXPECT_EQ(layer->title->contentsScale(), c.scale) << c.zoom;
        EXPECT_EQ(layer->detail->contentsScale(), c.scale) << c.zoom;
        EXPECT_TRUE(std::isfinite(layer->zoom));
    }
    // The same zoom again changes nothing, so nothing is drawn again.
    int changes = 0;
    // The handler is set after the table's last zoom, 0.3, so that the next line repeats exactly
    // the zoom in force.
    layer->setChangeHandler([&] { ++changes; });
    layer->applyZoom(0.3);
    EXPECT_EQ(changes, 0);
    // The static function has no earlier value to keep, so a number that is not finite gives 1;
    // even infinity does not give the upper limit of 12.
    EXPECT_EQ(ItemLayer::textScale(std::nan("")), 1);
    EXPECT_EQ(ItemLayer::textScale(INFINITY), 1);
}

TEST_F(FileCardTest, DimensionsText) {
    struct Case {
        Size size;
        std::string text;
    };
    // Fractions are cut off towards zero, so −3.5 becomes −3, and NaN counts as 0. 1e300 does not
    // fit in 64 bits, where converting it would be undefined, so it is held to 2^63 − 1024, the
    // largest double below 2^63.
    for (const Case& c : std::vector<Case>{{{1920, 1080}, "1,920×1,080"},
                                           {{12.9, 7.99}, "12×7"},
                                           {{std::nan(""), -3.5}, "0×-3"},
                                           {{1e300, 5}, "9,223,372,036,854,774,784×5"}})
        EXPECT_EQ(ItemLayer::dimensionsText(c.size), c.text);
}

}  // namespace
}  // namespace tesselwick
