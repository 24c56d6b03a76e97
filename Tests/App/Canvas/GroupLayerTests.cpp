/*
 * Binds group items to a region layer and compares the resulting sublayers (title, count, chevron,
 * ball, glow, border, header) with exact numbers. In most tests one layer is bound, often several
 * times with other items, palettes, selections or zooms, so a later bind also has to replace what
 * an earlier one left. The last test instead runs a document and a map of layers through
 * TitleSpaces, where the free room around a group is cached on its layer and changes only on a
 * refresh.
 */
#include "CanvasLayersSupport.h"
#include "Canvas/TitleSpaces.h"

namespace tesselwick {
namespace {

using namespace testing;

class GroupLayerTest : public LayerTest {
protected:
    // Each test gets a new fixture and so a new layer, but binds within one test share it. Checks
    // after a second bind therefore also prove that nothing of the first remains.
    std::shared_ptr<ItemLayer> layer = ItemLayer::make(ItemKind::region);
    Palette light = lightPalette();
    Palette dark = darkPalette();

    // The default group is open and has no colour of its own, so a test passes only what it is
    // about.
    static CanvasItem group(Rect frame, bool collapsed = false, std::optional<CanvasColor> color = std::nullopt) {
        CanvasItem item = CanvasItem::region("Photos", frame, color);
        item.isCollapsed = collapsed;
        return item;
    }
};

TEST_F(GroupLayerTest, AColourlessGroupIsBlue) {
    bindGroup(*layer, group(Rect(0, 0, 400, 300)), light);
    RGBColor blue = canvasColorRGB(CanvasColor::blue);
    expectColor(layer->backgroundColor(), blue.red, blue.green, blue.blue, 0.1, "tint");
    expectColor(layer->chevron->fillColor(), blue.red, blue.green, blue.blue, 1, "chevron");
    // The glow colour is set even on an open group, where the glow itself stays hidden.
    EXPECT_EQ(layer->glowColor, CanvasColor::blue);
    EXPECT_TRUE(layer->glow->isHidden());
    EXPECT_TRUE(layer->ball->isHidden());
    // Only the palette differs from the first bind; the dark one raises the tint's alpha from 0.1
    // to 0.13.
    bindGroup(*layer, group(Rect(0, 0, 400, 300)), dark);
    EXPECT_NEAR(layer->backgroundColor().alpha, 0.13, 1e-3);
}

TEST_F(GroupLayerTest, TitlesAndCounts) {
    struct Case {
        std::optional<std::string> text;
        bool row;
        int count;
        std::string shown, countText;
        bool secondary;
    };
    // A row shows "Row" in the secondary colour whether its text is empty or missing. Other groups
    // tell the two apart: an empty title stays empty, a missing one reads "Untitled". The last
    // case keeps its angle brackets and ampersand, so titles are shown as plain text, not as
    // markup.
    const std::vector<Case> cases{{std::string(""), true, 1, "Row", "1 item", true},
                                  {std::nullopt, true, 0, "Row", "0 items", true},
                                  {std::string(""), false, 12, "", "12 items", false},
                                  {std::nullopt, false, 2, "Untitled", "2 items", false},
                                  {std::string("<b>a</b> & b"), false, 1, "<b>a</b> & b", "1 item", false}};
    for (const Case& c : cases) {
        CanvasItem item = group(Rect(0, 0, 400, 300));
        item.text = c.text;
        if (c.row) item.role = RegionRole::row;
        bindGroup(*layer, item, light, c.count);
        EXPECT_EQ(layer->body->string(), c.shown);
        EXPECT_EQ(layer->body->foregroundColor(), layerColor(c.secondary ? light.secondaryText : light.text)) << c.shown;
        EXPECT_EQ(layer->count->string(), c.countText);
        EXPECT_EQ(layer->chevron->isHidden(), c.row);
        // A row has neither tint nor chevron, while the open groups in the other cases have both.
        EXPECT_EQ(layer->backgroundColor().isClear(), c.row);
    }
}

TEST_F(GroupLayerTest, BallGlowAndChevronOfACollapsedGroup) {
    bindGroup(*layer, group(Rect(0, 0, 300, 356), true), light);
    // The ball is a square inset by 4 on each side of the width: 300 - 2 × 4 = 292. The rest of
    // the 356 height is left for the header below it.
    EXPECT_EQ(layer->ball->frame(), Rect(4, 4, 292, 292));
    // The glow is 1.24 times the ball, 292 × 1.24 = 362.08, around the same centre (150, 150),
    // which puts its origin at 150 - 181.04 = -31.04.
    expectRect(layer->glow->frame(), Rect(-31.04, -31.04, 362.08, 362.08));
    EXPECT_FALSE(layer->ball->isHidden());
    EXPECT_TRUE(layer->backgroundColor().isClear());
    EXPECT_EQ(layer->ball->actions(), BallLayer::noActions());
    EXPECT_EQ(layer->glow->actions(), BallLayer::noActions());
    EXPECT_EQ(layer->chevron->path(), LayerPath::triangle({0, 0}, {10, 5}, {0, 10}));  // pointing right

    bindGroup(*layer, group(Rect(0, 0, 300, 356)), light);
    EXPECT_EQ(layer->chevron->path(), LayerPath::triangle({0, 0}, {10, 0}, {5, 10}));  // pointing down

    // Too small for a ball: none rather than a negative side.
    bindGroup(*layer, group(Rect(0, 0, 6, 60), true), light);
    // A width of 6 less 4 on both sides would be -2, so the side is held at zero.
    EXPECT_EQ(layer->ball->bounds().size, (Size{0, 0}));
}

TEST_F(GroupLayerTest, GlowAndBorderBySelection) {
    struct Case {
        bool dark, selected;
        double alpha;
    };
    // Selection strengthens the glow in both palettes and leaves its hue alone. It is the
    // collapsed group's only sign of selection here, since the border stays at 0 even when
    // selected.
    for (const Case& c : std::vector<Case>{{true, true, 0.7}, {false, true, 0.6}, {true, false, 0.42}, {false, false, 0.32}}) {
        bindGroup(*layer, group(Rect(0, 0, 300, 356), true, CanvasColor::orange), c.dark ? dark : light, 3, c.selected);
        ASSERT_EQ(layer->glow->colors().size(), 2u);
        RGBColor orange = canvasColorRGB(CanvasColor::orange);
        expectColor(layer->glow->colors()[0], orange.red, orange.green, orange.blue, c.alpha, "centre");
        EXPECT_EQ(layer->glow->colors()[1].alpha, 0);
        EXPECT_EQ(layer->borderWidth(), 0);
    }
    // An open group shows its selection with a border instead. At zoom 0.25 a width of 12 in
    // canvas units is 3 on screen.
    bindGroup(*layer, group(Rect(0, 0, 400, 300)), light, 3, true, 0.25);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 12);
    EXPECT_EQ(layer->borderColor(), layerColor(light.selectionTint(std::nullopt)));
    // A zoom that is no number keeps the last one.
    layer->applyZoom(std::nan(""));
    // Zero leaves the last zoom in force too, so a single width check after both calls covers
    // them.
    layer->applyZoom(0);
    EXPECT_DOUBLE_EQ(layer->borderWidth(), 12);
}

TEST_F(GroupLayerTest, HeaderAtZoomOneFillsTheTopBand) {
    CanvasItem item = group(Rect(0, 0, 400, 300));
    item.subtitle = "Summer";
    bindGroup(*layer, item, light);
    EXPECT_EQ(layer->header->position(), (Point{0, 0}));
    EXPECT_EQ(layer->header->bounds(), Rect(0, 0, 400, 40));
    EXPECT_EQ(layer->body->fontSize(), 17);
    EXPECT_EQ(layer->body->frame().minX(), 34);
    EXPECT_DOUBLE_EQ(layer->body->frame().minY(), 9.5);
    EXPECT_FALSE(layer->count->isHidden());
    // Count and subtitle both end at x = 384 (304 + 80 and 34 + 350), 16 short of the group's
    // right edge.
    EXPECT_EQ(layer->count->frame(), Rect(304, 13, 80, 18));
    EXPECT_EQ(layer->count->alignmentMode(), TextLayer::AlignmentMode::right);
    EXPECT_FALSE(layer->subtitle->isHidden());
    EXPECT_EQ(layer->subtitle->frame(), Rect(34, 36, 350, 18));
    // The chevron's middle is at y = 20, half the height of the 40 band.
    EXPECT_EQ(layer->chevron->frame(), Rect(15, 15, 10, 10));
    EXPECT_EQ(layer->body->contentsScale(), 2);
}

TEST_F(GroupLayerTest, FarOutTheTitleGoesAboveAndScalesItsText) {
    CanvasItem item = group(Rect(0, 0, 400, 300));
    item.subtitle = "Summer";
    // The room has to be set before the bind, which lays out the header from it: 600 above the
    // group and practically no limit sideways.
    layer->titleSpace = {600, 1e9};
    bindGroup(*layer, item, light, 3, false, 0.1);
    EXPECT_LT(layer->header->position().y, 0);
    EXPECT_TRUE(layer->count->isHidden());
    EXPECT_TRUE(layer->subtitle->isHidden());
    EXPECT_DOUBLE_EQ(layer->header->transform().m[0][0], 8);
    // The product is 1.6 and the step is taken upwards to 1.75; rounding to the nearest quarter
    // would give 1.5 and too few pixels for the text.
    EXPECT_EQ(layer->body->contentsScale(), 1.75);  // 8 × 2 × 0.1 in quarter steps
}

TEST_F(GroupLayerTest, CollapsedHeaderIsCentredUnderTheBall) {
    bindGroup(*layer, group(Rect(0, 0, 300, 356), true), light);
    // The ball ends at 4 + 292 = 296, so a header at 306 starts 10 below it.
    EXPECT_EQ(layer->header->position(), (Point{0, 306}));
    EXPECT_FALSE(layer->count->isHidden());
    EXPECT_EQ(layer->count->alignmentMode(), TextLayer::AlignmentMode::center);
    EXPECT_TRUE(layer->subtitle->isHidden());
    // Chevron and title are centred as one unit, in which the title starts at 34. If the title
    // were 66 wide, v would be (266 - 66) / 2 = 100, with the chevron at 115 and the title at 134.
    const double titleWidth = ItemLayer::fitTitle("Photos", 300 - 34).width;
    const double v = (300 - 34 - titleWidth) / 2;
    EXPECT_DOUBLE_EQ(layer->chevron->frame().minX(), v + 15);
    EXPECT_DOUBLE_EQ(layer->body->frame().minX(), v + 34);
    EXPECT_EQ(layer->count->frame(), Rect(0, 34, 300, 18));
}

TEST_F(GroupLayerTest, TitleSpacesAreCachedAndRefreshedOnlyWhenChanged) {
    CanvasItem a = group(Rect(0, 1000, 400, 300));
    CanvasItem b = group(Rect(1000, 1000, 400, 300));
    // The card's lower edge lies 24 above a's top, and b starts 600 to the right of a's right
    // edge. These are the two numbers expected for a's title space.
    CanvasItem above = CanvasItem::file("/files/x.pdf", {0, 1000 - 24 - 214}, CanvasItem::fileCardSize);
    BoardDocument document({a, b, above});
    ItemLayerMap layers{{a.id, ItemLayer::make(ItemKind::region)}, {b.id, ItemLayer::make(ItemKind::region)},
                        {above.id, ItemLayer::make(ItemKind::file)}};
    for (const CanvasItem& g : {a, b}) bindGroup(*layers[g.id], g, light);

    EXPECT_EQ(TitleSpaces::currentTitleSpace(layers, &document, a, 1), TitleSpace{});  // cached, however stale
    // The result is the number of layers whose space changed. Both groups count; the file card's
    // layer, though in the map, does not.
    EXPECT_EQ(TitleSpaces::refreshTitleSpace(layers, &document, 1), 2);
    EXPECT_EQ(layers[a.id]->titleSpace, (TitleSpace{24, 600}));
    EXPECT_EQ(TitleSpaces::currentTitleSpace(layers, &document, a, 1), (TitleSpace{24, 600}));
    EXPECT_EQ(TitleSpaces::refreshTitleSpace(layers, &document, 1), 0);

    // Moving the card up by 100 widens a's gap from 24 to 124. Nothing changes for b, so the next
    // refresh reports one layer.
    document.perform("Move", true, [&](Transaction& t) {
        t.update(above.id, [](CanvasItem& item) { item.frame = item.frame.offsetBy(0, -100); });
    });
    EXPECT_EQ(TitleSpaces::refreshTitleSpace(layers, &document, 1), 1);
    EXPECT_EQ(layers[a.id]->titleSpace.vertical, 124);

    // Without a layer there is no cache to read, so the space is measured from the document.
    ItemLayerMap none;
    EXPECT_EQ(TitleSpaces::currentTitleSpace(none, &document, a, 1), (TitleSpace{124, 600}));  // measured
    EXPECT_EQ(TitleSpaces::refreshTitleSpace(layers, nullptr, 1), 0);
}

}  // namespace
}  // namespace tesselwick
