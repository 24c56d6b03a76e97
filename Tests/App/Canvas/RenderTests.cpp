/*
 * Draws item layers through LayerRenderer into an off-screen image and checks chosen pixels
 * against colours worked out from the palette. A sheet test sizes the shared root layer, adds
 * cards or groups to it, renders once and then probes the image in sheet points. The card and
 * group sheets run in a light and a dark look, and their images are also kept as screenshots. The
 * last test needs no sheet: it measures the ink in a title's own text image.
 */
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include "CanvasLayersSupport.h"
#include "Layers/LayerRenderer.h"
#include "Support/Screenshots.h"

namespace tesselwick {
namespace {

using namespace testing;

// Shared by render() and at(), so probes can stay in sheet points whatever the pixel density.
constexpr double kScale = 2;

// A fixed sheet of item layers over the canvas colour, drawn at 2×.
class RenderTest : public LayerTest {
protected:
    // Holds the cards and groups a test adds, so callers may drop the layer that addCard() or
    // addGroup() returns.
    Layer::Ref root = Layer::make();

    void sheet(const Palette& palette, Size size) {
        root->setActions(ItemLayer::partNoActions());  // the sheet shows at once
        root->setFrame(Rect(0, 0, size.width, size.height));
        root->setBackgroundColor(layerColor(palette.canvas));
    }
    // The image takes its size from the root layer, so sheet() has to run first: a sheet of 960 by
    // 420 points gives 1920 by 840 pixels.
    QImage render() const {
        QImage image(static_cast<int>(root->bounds().width() * kScale), static_cast<int>(root->bounds().height() * kScale),
                     QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the layers are blended over what is already
        // there.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        LayerRenderer::render(painter, *root, 0);
        return image;
    }
    static void keep(const QImage& image, const QString& name) {
        keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
    }
    // The colour at a point in sheet points.
    static QColor at(const QImage& image, double x, double y) {
        // The cast picks the pixel that holds the point: x 480.5 is read at pixel 961.
        return image.pixelColor(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
    }
    static void expectNear(const QColor& c, const QColor& expected, int tolerance, const char* what) {
        EXPECT_NEAR(c.red(), expected.red(), tolerance) << what;
        EXPECT_NEAR(c.green(), expected.green(), tolerance) << what;
        EXPECT_NEAR(c.blue(), expected.blue(), tolerance) << what;
    }
    // Blends a colour at the given opacity over an opaque one, channel by channel. White at 0.14
    // over a channel of 0 gives 255 * 0.14 = 35.7, rounded to 36.
    static QColor over(const QColor& top, double alpha, const QColor& below) {
        auto mix = [&](double a, double b) { return static_cast<int>(std::lround(255 * (a * alpha + b * (1 - alpha)))); };
        return QColor(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()), mix(top.blueF(), below.blueF()));
    }
    // The sum of the channel differences, good enough to tell which of two colours lies nearer a
    // third.
    static int distance(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    std::shared_ptr<ItemLayer> addCard(const CanvasItem& item, const std::optional<FileInfo>& info, const Palette& p,
                                       bool selected, PixelImagePointer thumbnail, bool isIcon) {
        auto layer = ItemLayer::make(ItemKind::file);
        layer->tintColor = item.color;
        bindCard(*layer, item, info, p, selected);
        layer->setThumbnail(std::move(thumbnail), isIcon);
        root->addSublayer(layer);
        return layer;
    }
    std::shared_ptr<ItemLayer> addGroup(const CanvasItem& item, const Palette& p, bool selected, int count) {
        auto layer = ItemLayer::make(ItemKind::region);
        bindGroup(*layer, item, p, count, selected);
        root->addSublayer(layer);
        return layer;
    }
};

class CardSheetTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CardSheetTest, CardsShowTheirLooks) {
    const bool darkLook = GetParam();
    // The expected colours below come from this same palette, so both looks share one set of
    // probes.
    const Palette p = darkLook ? darkPalette() : lightPalette();
    sheet(p, {960, 420});
    const QColor canvas = p.canvas;
    // Flat colours, so a probe need not hit an exact spot: the grey is 127 in each channel, and
    // the photo is the 0x33, 0x66, 0x99 looked for below.
    PixelImagePointer icon = solidImage(64, 64, 0xff7f7f7f);
    PixelImagePointer photo = solidImage(300, 200, 0xff336699);

    addCard(fileItem(Rect(20, 20, 200, 214), "/f/notes.txt"), fileInfo("notes.txt", FileCategory::text), p, false, icon,
            true);
    CanvasItem selected = fileItem(Rect(250, 20, 200, 214), "/f/plan.pdf");
    selected.color = CanvasColor::pink;
    auto chosen = addCard(selected, fileInfo("Project plan - final version.pdf", FileCategory::pdf), p, true, photo, false);
    CanvasItem beach = fileItem(Rect(480, 20, 200, 133), "/f/beach.jpg");
    auto media = addCard(beach, fileInfo("beach.jpg", FileCategory::image), p, false, photo, false);
    media->setHovered(true);
    CanvasItem clip = fileItem(Rect(710, 20, 200, 113), "/f/clip.mp4");
    auto video = addCard(clip, fileInfo("clip.mp4", FileCategory::video), p, false, photo, false);
    video->videoDuration = 83;
    video->layoutVideoChrome();
    // Bound without file information and with markup characters in its path; no probe reads it, so
    // it shows only in the kept screenshot.
    addCard(fileItem(Rect(480, 170, 200, 214), "/f/<b>a</b> & b.txt"), std::nullopt, p, false, icon, true);

    const QImage image = render();
    keep(image, darkLook ? "cards-dark" : "cards-light");

    // Not blank: the canvas, and the plain icon card's thumbnail.
    expectNear(at(image, 5, 5), canvas, 2, "canvas");
    // The card spans x 20 to 220, so x 120 is its middle, where the icon is drawn.
    expectNear(at(image, 120, 90), QColor(127, 127, 127), 2, "icon");
    // The selected plain card: its backdrop and its name pill.
    const QColor backdrop = darkLook ? over(Qt::white, 0.14, canvas) : over(Qt::black, 0.09, canvas);
    // Near the card's top left corner, beside the thumbnail; the next probe reads the same spot on
    // an unselected card, so the difference is the selection's.
    expectNear(at(image, 250 + 20, 20 + 12), backdrop, 3, "selected backdrop");
    expectNear(at(image, 20 + 20, 20 + 12), canvas, 2, "unselected card shows the canvas");
    // The name is centred in the 200 point card and the pill reaches 5 points past it. A name 150
    // points wide gives 250 + 25 - 5 = 270, and the probe goes 2 points inside that, clear of the
    // letters.
    const double pillLeft = 250 + (200 - chosen->nameWidth) / 2 - 5;
    expectNear(at(image, pillLeft + 2, 20 + 163), p.selectionTint(CanvasColor::pink), 3, "pill");
    // The media card: corners clipped round, the photo inside, the shade darkening its foot.
    expectNear(at(image, 480 + 0.5, 20 + 0.5), canvas, 12, "clipped corner");
    expectNear(at(image, 480 + 100, 20 + 30), QColor(0x33, 0x66, 0x99), 2, "photo");
    // The card is 133 points high, so this is 3 points above its lower edge. The photo's blue is
    // 153 and has to fall below 113 here, while the probe at 30 points down still shows it
    // unshaded.
    const QColor foot = at(image, 480 + 100, 20 + 130);
    EXPECT_LT(foot.blue(), 0x99 - 40) << "shade";
    // The video's badge: dark over the photo.
    EXPECT_LT(at(image, 710 + 12, 20 + 20).blue(), 0x99 - 20) << "badge";
}

INSTANTIATE_TEST_SUITE_P(Appearances, CardSheetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

class GroupSheetTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GroupSheetTest, GroupsShowTheirLooks) {
    const bool darkLook = GetParam();
    const Palette p = darkLook ? darkPalette() : lightPalette();
    sheet(p, {1100, 460});
    const QColor canvas = p.canvas;

    CanvasItem plain = CanvasItem::region("Photos", Rect(20, 20, 400, 300), std::nullopt);
    plain.subtitle = "Summer 2026";
    addGroup(plain, p, false, 12);
    CanvasItem ball = CanvasItem::region("Trips", Rect(450, 20, 300, 356), CanvasColor::green);
    ball.isCollapsed = true;
    addGroup(ball, p, false, 1);
    // Copied so that size and colour match the unselected ball and the two glows can be compared
    // at the same spot, 150 points in and down. It takes its own id, since it stands for another
    // item.
    CanvasItem chosen = ball;
    chosen.id = UUID::random();
    chosen.frame = Rect(780, 20, 300, 356);
    addGroup(chosen, p, true, 0);
    CanvasItem row = CanvasItem::region("", Rect(20, 340, 400, 100), std::nullopt);
    // The role alone is what should take the fill away: the first group has no colour either, yet
    // is expected to be tinted.
    row.role = RegionRole::row;
    addGroup(row, p, false, 3);

    const QImage image = render();
    keep(image, darkLook ? "groups-dark" : "groups-light");

    const QColor blue = canvasQColor(CanvasColor::blue);
    expectNear(at(image, 5, 5), canvas, 2, "canvas");
    // A group without a colour of its own is expected in blue. The point lies inside the frame,
    // well below the header.
    expectNear(at(image, 220, 200), over(blue, darkLook ? 0.13 : 0.1, canvas), 3, "blue tint");
    expectNear(at(image, 20 + 20, 20 + 17), blue, 10, "blue chevron");
    // The selected ball's glow is brighter than the unselected one's.
    const QColor quiet = at(image, 450 + 150, 20 + 150), bright = at(image, 780 + 150, 20 + 150);
    const QColor green = canvasQColor(CanvasColor::green);
    // A stronger glow lies nearer the pure green, so the selected ball must have the smaller
    // distance.
    EXPECT_LT(distance(bright, green), distance(quiet, green));
    expectNear(bright, over(green, darkLook ? 0.7 : 0.6, canvas), 6, "selected glow");
    // A row has no fill.
    expectNear(at(image, 220, 420), canvas, 2, "row");
}

INSTANTIATE_TEST_SUITE_P(Appearances, GroupSheetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

// Guards against a name being taken for rich text, which would swallow the tags and turn the
// ampersand into markup.
TEST_F(RenderTest, NamesAreDrawnAsTheirOwnCharacters) {
    const std::string name = "<b>a</b> & b.txt";
    auto layer = ItemLayer::make(ItemKind::file);
    bindCard(*layer, fileItem(Rect(0, 0, 200, 214), "/f/x"), fileInfo(name, FileCategory::text), lightPalette());
    EXPECT_EQ(layer->title->string(), name);
    const QImage& text = layer->title->textImage();
    ASSERT_FALSE(text.isNull());
    // Started past both ends, so the first inked pixel sets both. With no ink the span stays
    // negative and the last check fails.
    int left = text.width(), right = -1;
    // Pixels with an alpha of 40 or less are passed over, so the faint fringe of antialiasing does
    // not widen the span.
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (qAlpha(text.pixel(x, y)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The ink spans the literal text, tags and ampersand included.
    const double expected = QFontMetricsF(ItemLayer::nameFont()).horizontalAdvance(QString::fromStdString(name)) *
                            layer->title->contentsScale();
    // Both sides are in image pixels, the advance having been multiplied by the layer's scale. The
    // slack covers the side bearings, which the advance counts and the ink does not.
    EXPECT_NEAR(right - left, expected, 6);
}

}  // namespace
}  // namespace tesselwick
