/*
 * Tests how a canvas view describes a group so that its opening or closing can be animated. look
 * records one region at one moment: its title, its ball square and, for a live collapsed group,
 * its tiles. scene joins a ball look and an open look into a list of cards with pictures and
 * colours, and also returns the ids of the cards to hide. Tests that read a board set the camera
 * and seed the items before building the view, because the camera decides which items have live
 * layers.
 */
#include <cmath>

#include "BallsFixture.h"
#include "Canvas/BallGeometry.h"
#include "Canvas/IconImage.h"
#include "System/PixelImageQt.h"

namespace tesselwick::testing {
namespace {

class CanvasBallScenes : public BallsFixture {
public:
    // Works on its own copy, so the document's region stays collapsed while a test asks how it
    // would look open.
    static CanvasItem opened(CanvasItem region) {
        region.isCollapsed = false;
        return region;
    }
    // The document must hold item n, since the result of find is dereferenced.
    const CanvasItem& item(int n) const { return *controller->document().find(id(n)); }
    static std::vector<UUID> lookRegions(const std::vector<GroupLook>& looks) {
        std::vector<UUID> ids;
        for (const auto& look : looks) ids.push_back(look.region.id);
        return ids;
    }
};

TEST(CanvasBallSpread, ThinsEvenly) {
    const std::vector<int> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        int limit;
        std::vector<int> expected;
    };
    // Pick i for a limit n is i × 10 / n rounded down: for 4 that is 0, 2.5, 5 and 7.5, so 0, 2,
    // 5, 7. A limit at or above the count returns everything, zero or below nothing.
    for (const Case& c : {Case{4, {0, 2, 5, 7}}, Case{10, ten}, Case{12, ten}, Case{0, {}}, Case{-1, {}},
                          Case{1, {0}}, Case{9, {0, 1, 2, 3, 4, 5, 6, 7, 8}}}) {
        EXPECT_EQ(CanvasView::spread(ten, c.limit), c.expected) << c.limit;
    }
    EXPECT_EQ(CanvasView::spread(std::vector<int>{}, 3), std::vector<int>{});
}

TEST_F(CanvasBallScenes, PrepareRecordsTheRegionsLooksInOrderAndASecondCallReplacesThem) {
    record.camera = Camera({-10, -10}, 1);
    seed({region(1, Rect(0, 0, 400, 300)), file(11, Rect(20, 60, 100, 100), id(1)),
          collapsed(2, Rect(600, 0, 300, 356)), file(21, Rect(620, 60, 100, 100), id(2))});
    makeView(true);
    // Item 11 is a file and 999 is not on the board, so both are skipped; the looks keep the order
    // of the request, 2 before 1.
    view->prepareBallTransition({id(2), id(11), id(999), id(1)}, true);
    EXPECT_EQ(lookRegions(ballTransitions().pendingLooks()), numbered({2, 1}));
    view->prepareBallTransition({id(1)}, false);
    EXPECT_EQ(lookRegions(ballTransitions().pendingLooks()), numbered({1}));

    // The controller records them just before its edit; its transition then takes them.
    controller->toggleCollapse(IDSet{id(1)});
    EXPECT_TRUE(ballTransitions().pendingLooks().empty());
    auto transition = view->transition(id(1));
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->progress, 1);  // recorded open, before the edit
    EXPECT_EQ(transition->hiddenCards, numbered({11}));
    EXPECT_TRUE(item(1).isCollapsed);
}

TEST_F(CanvasBallScenes, TitleLayoutsOfOpenAndCollapsedLooks) {
    record.camera = Camera({-10, -10}, 0.5);
    seed({region(1, Rect(0, 0, 400, 300)), file(11, Rect(20, 60, 100, 100), id(1)),
          collapsed(2, Rect(600, 0, 300, 356)), file(21, Rect(620, 60, 100, 100), id(2))});
    makeView(true);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        const CanvasItem& r = item(n);
        const TitleSpace space = view->titleSpace(r);
        // The 0.5 repeats the camera's zoom, so that the expected layout is the one for the view's
        // own scale.
        const HeaderLayout layout = r.isCollapsed ? ItemLayer::ballHeaderLayout(*r.text, r.frame.size, 0.5, space)
                                                  : ItemLayer::openHeaderLayout(*r.text, r.frame.width(), 0.5, space);
        const double k = layout.scale;
        // The title leaves 34 points for the chevron; a collapsed group centres what remains, and
        // max keeps a title that is too wide from getting a negative inset.
        const double inset =
            r.isCollapsed ? std::max((layout.width - 34 - ItemLayer::fitTitle(*r.text, layout.width - 34).width) / 2, 0.0)
                          : 0;
        if (r.isCollapsed) {
            EXPECT_GT(inset, 0);
        }
        const auto look = view->look(r);
        EXPECT_EQ(look.title.text, *r.text);
        const double x = r.frame.minX() + layout.origin.x, y = r.frame.minY() + layout.origin.y;
        EXPECT_NEAR(look.title.origin.x, x + k * (inset + 34), 1e-9);
        // The text block is centred in a band of 40 and moved down by 1, but starts no higher than
        // 2: one line of size 13 is 17 high, so it starts at (40 − 17) / 2 + 1 = 12.5.
        const double band = (40 - std::ceil(layout.fit.size * 1.3) * layout.fit.lines) / 2 + 1;
        EXPECT_NEAR(look.title.origin.y, y + k * std::max(band, 2.0), 1e-9);
        EXPECT_NEAR(look.title.fontSize, k * layout.fit.size, 1e-9);
        EXPECT_EQ(look.title.chevron, Rect(x + k * (inset + 15), y + 15 * k, 10 * k, 10 * k));
        EXPECT_EQ(look.tiles.empty(), !r.isCollapsed);
    }
    CanvasItem untitled = item(1);
    untitled.text.reset();
    EXPECT_EQ(view->look(untitled).title.text, "Untitled");
}

TEST_F(CanvasBallScenes, BallSquares) {
    makeView(false);
    struct Case {
        Rect frame;
        Rect ball;
    };
    // The side is min(width − 8, height − 64), not below zero, centred across and 4 below the top:
    // 300 × 200 gives 136 at x = 10 + 82 = 92. The third frame would give −14, so its square is
    // empty.
    for (const Case& c : {Case{Rect(10, 20, 300, 200), Rect(92, 24, 136, 136)},
                          Case{Rect(0, 0, 100, 500), Rect(4, 4, 92, 92)},
                          Case{Rect(-50, 7, 50, 50), Rect(-25, 11, 0, 0)}}) {
        CanvasItem r = collapsed(1, c.frame);
        EXPECT_EQ(view->look(r).ballRect, c.ball);
    }
}

TEST_F(CanvasBallScenes, ALargeLiveGroupGivesItsTilesThenAnEvenSpreadOfTheRest) {
    record.camera = Camera({-10, -10}, 1);
    std::vector<CanvasItem> items = {collapsed(1, Rect(37, 23, 600, 656))};
    for (int i = 0; i < 300; ++i) items.push_back(file(1000 + i, Rect((i % 20) * 25.0, (i / 20) * 25.0, 20, 20), id(1)));
    seed(items);
    makeView(true);
    loop->advance(2.5);
    auto layer = live(1);
    ASSERT_TRUE(layer);
    const auto ballLook = view->look(item(1));
    ASSERT_EQ(ballLook.tiles.size(), 40u);

    // Tiles in board points, where the spinning ball will be 0.8 s from now.
    const auto placed = layer->ball->placements((loop->now() + 0.8) * BallGeometry::spinSpeed);
    const Rect ballFrame = layer->ball->frame();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const auto& tile = ballLook.tiles.at(layer->ball->items()[i].id);
        // Placements are relative to the ball and the ball's frame to the group's layer, so both
        // the ball's origin and the group's board origin (37, 23) are added.
        EXPECT_EQ(tile.frame, placed[i].frame.offsetBy(37 + ballFrame.minX(), 23 + ballFrame.minY()));
        EXPECT_EQ(tile.depth, placed[i].depth);
    }

    const auto [scene, hidden] = view->scene(ballLook, view->look(opened(item(1))));
    const auto members = view->ballMembers(id(1));
    ASSERT_EQ(members.size(), 300u);
    // All 300 members are hidden although only 240 of them get a card in the scene.
    EXPECT_EQ(hidden, memberIDs(members));
    ASSERT_EQ(scene.cards.size(), 240u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(scene.cards[i].id, members[i].id);
        EXPECT_EQ(scene.cards[i].tile, ballLook.tiles.at(members[i].id).frame);
        EXPECT_EQ(scene.cards[i].depth, ballLook.tiles.at(members[i].id).depth);
        EXPECT_EQ(scene.cards[i].open, members[i].frame);
    }
    for (std::size_t i = 0; i < 200; ++i) {
        const BallScene::Card& card = scene.cards[40 + i];
        // The other 260 members are thinned to 200: i = 4 gives 5.2, so member 45, and the last, i
        // = 199, takes member 298.
        EXPECT_EQ(card.id, members[40 + i * 260 / 200].id) << i;
        EXPECT_FALSE(card.tile);
        EXPECT_EQ(card.depth, 0.5);
    }
}

TEST_F(CanvasBallScenes, ACollapsedGroupOffScreenHasNoTilesAndItsSceneNone) {
    // Far from the group, so no live layer exists for it and its look has no tiles to read.
    record.camera = Camera({5000, 5000}, 1);
    std::vector<CanvasItem> items = {collapsed(1, Rect(0, 0, 300, 356))};
    for (int i = 0; i < 12; ++i) items.push_back(file(100 + i, Rect(i * 25.0, 0, 20, 20), id(1)));
    seed(items);
    makeView(true);
    ASSERT_FALSE(live(1));
    const auto ballLook = view->look(item(1));
    EXPECT_TRUE(ballLook.tiles.empty());
    const auto [scene, hidden] = view->scene(ballLook, view->look(opened(item(1))));
    ASSERT_EQ(scene.cards.size(), 12u);
    for (const auto& card : scene.cards) {
        EXPECT_FALSE(card.tile);
        EXPECT_EQ(card.depth, 0.5);
    }
    EXPECT_EQ(hidden.size(), 12u);
}

TEST_F(CanvasBallScenes, ColoursFollowTheRegionAndThePalette) {
    record.camera = Camera({-10, -10}, 1);
    CanvasItem plain = region(1, Rect(0, 0, 300, 200));
    plain.color.reset();
    CanvasItem red = region(2, Rect(400, 0, 300, 200));
    red.color = CanvasColor::red;
    seed({plain, red});
    makeView(true);
    struct Case {
        int group;
        bool dark;
        double r, g, b, fillAlpha;
    };
    // The dark case comes last because the palette, once set, stays for the cases after it.
    for (const Case& c : {Case{1, false, 0.33, 0.58, 0.98, 0.1}, Case{2, false, 0.96, 0.38, 0.36, 0.1},
                          Case{1, true, 0.33, 0.58, 0.98, 0.13}}) {
        SCOPED_TRACE(c.group * 10 + c.dark);
        if (c.dark) view->setPalette(darkQPalette());
        ASSERT_EQ(viewPalette().isDark, c.dark);
        const auto look = view->look(item(c.group));
        const BallScene scene = view->scene(look, look).first;
        for (const QColor& color : {scene.fill, scene.glow, scene.chevronColor}) {
            EXPECT_NEAR(color.redF(), c.r, 0.005);
            EXPECT_NEAR(color.greenF(), c.g, 0.005);
            EXPECT_NEAR(color.blueF(), c.b, 0.005);
        }
        EXPECT_NEAR(scene.fill.alphaF(), c.fillAlpha, 0.005);
        EXPECT_EQ(scene.glow.alphaF(), 1);
        EXPECT_EQ(scene.chevronColor.alphaF(), 1);
        EXPECT_EQ(scene.textColor, viewPalette().text);
        EXPECT_EQ(scene.openRect, item(c.group).frame);
        EXPECT_EQ(scene.ballRect, look.ballRect);
    }
}

TEST_F(CanvasBallScenes, PixelsPerPoint) {
    record.camera = Camera({0, 0}, 0.5);
    makeView(false);
    // Before the view is shown the answer is 1, even with the camera's zoom at 0.5.
    EXPECT_EQ(view->pixelsPerPoint(), 1);
    view->show();
    view->setZoom(3);
    EXPECT_NEAR(view->pixelsPerPoint(), view->devicePixelRatioF() * 3, 1e-12);
}

TEST_F(CanvasBallScenes, CardsShowTheBestPictureAtHandAndNothingIsRequested) {
    record.camera = Camera({-10, -10}, 1);
    CanvasItem pathless = file(12, Rect(5000, 5000, 100, 100), id(1));
    pathless.path.reset();
    seed({region(1, Rect(0, 0, 600, 400)), picture(11, Rect(20, 60, 100, 100), id(1)), pathless,
          picture(13, Rect(6000, 5000, 100, 100), id(1)), picture(14, Rect(7000, 5000, 100, 100), id(1))});
    makeView(true);
    answerAll();
    auto card11 = live(11);
    ASSERT_TRUE(card11 && card11->currentImage());
    // Card 13 is off screen with its medium thumbnail cached.
    cacheThumbnail(pictures.file("13.png"), ThumbnailProvider::Size::medium);
    ASSERT_FALSE(live(13));
    PixelImagePointer cached13 = thumbnails->exactCachedImage(keyOf(pictures.file("13.png"), ThumbnailProvider::Size::medium));
    ASSERT_TRUE(cached13);

    GroupLook ballLook = view->look(item(1));
    QImage tileImage = qImage(decoded(png(99, Qt::green)));
    // Every card gets a tile picture, so a card that shows something else proves that its source
    // comes before the tile's.
    for (int n : {11, 12, 13, 14}) ballLook.tiles[id(n)] = {Rect(0, 0, 10, 10), 0.7, tileImage};
    // Taken after the live card has its picture, so that only requests made by the scene would
    // raise it.
    const std::size_t requests = thumbnailSource->started.size();
    const BallScene scene = view->scene(ballLook, view->look(item(1))).first;
    EXPECT_EQ(thumbnailSource->started.size(), requests);
    ASSERT_EQ(scene.cards.size(), 4u);
    std::map<UUID, QImage> images;
    for (const auto& card : scene.cards) images[card.id] = card.image;
    // Equal buffer addresses show that the picture is shared, not merely equal in its pixels.
    EXPECT_EQ(images[id(11)].constBits(), card11->currentImage()->bytes());    // the live layer's picture
    EXPECT_EQ(images[id(12)].cacheKey(), tileImage.cacheKey());                 // no path: the tile's
    EXPECT_EQ(images[id(13)].constBits(), cached13->bytes());                   // the cached thumbnail
    EXPECT_EQ(images[id(14)].constBits(), iconImage(*thumbnails, *item(14).path)->bytes());  // the icon
}

}  // namespace
}  // namespace tesselwick::testing
