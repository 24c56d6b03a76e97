/*
 * Checks how a collapsed group is shown as a ball: which cards it takes and in what order, how
 * their thumbnails reach the tiles, and when the balls turn. Each test seeds a board and sets the
 * camera, then makes the view and drives time and thumbnail answers by hand through the loop and
 * the thumbnail source. A layer whose group leaves the view can come back for another group, so
 * live(n) has to be asked again after the camera moves. The turning angle comes from the loop's
 * clock, which lets a test work out where each tile must be.
 */
#include <cmath>

#include "BallsFixture.h"
#include "Canvas/BallGeometry.h"
#include "System/PixelImageQt.h"

namespace tesselwick::testing {
namespace {

class CanvasBalls : public BallsFixture {};

// Ids of the cards a ball shows, in the order of its items. The tests below index items() and
// tiles() alike, so entry i here also names the card on tile i.
std::vector<UUID> tileIDs(const BallLayer& ball) {
    std::vector<UUID> ids;
    for (const auto& item : ball.items()) ids.push_back(item.id);
    return ids;
}

// Groups 1 to 5 side by side, each 400 wide, all collapsed.
std::vector<CanvasItem> memberBoard(BallsFixture& f) {
    std::vector<CanvasItem> items;
    // 1: a hundred cards whose ids run against reading order.
    items.push_back(BallsFixture::collapsed(1, Rect(0, 0, 400, 456)));
    // Card i sits in column i % 10 and row i / 10, so i = 23 gives id 1077 at (90, 60). Sorting by
    // id would turn the expected order round.
    for (int i = 0; i < 100; ++i)
        items.push_back(BallsFixture::file(1100 - i, Rect((i % 10) * 30.0, (i / 10) * 30.0, 20, 20), BallsFixture::id(1)));
    // 2: tops that round into rows 10 and 11, and two cards alike in both keys.
    items.push_back(BallsFixture::collapsed(2, Rect(500, 0, 400, 456)));
    // Rounding puts the tops 10.4, 9.6 and 10.49 in row 10, and 10.5, 11.4 and 10.51 in row 11. By
    // x within each row that gives 2002, 2001, 2003, then 2005, 2004, 2006. Sorting on the raw
    // tops would put 2002 first as well, but then 2001 and 2003 before 2004, 2006 and 2005. The
    // last two cards share one place, so just their order in the document can part them.
    const std::pair<double, double> places[] = {{50, 10.4}, {0, 9.6},   {100, 10.49}, {50, 10.5},
                                                {0, 11.4},  {200, 10.51}, {300, 20},    {300, 20}};
    for (int i = 0; i < 8; ++i)
        items.push_back(BallsFixture::file(2001 + i, Rect(500 + places[i].first, places[i].second, 20, 20),
                                           BallsFixture::id(2)));
    // 3: a note, a label and a subgroup full of cards, but no cards of its own.
    items.push_back(BallsFixture::collapsed(3, Rect(1000, 0, 400, 456)));
    items.push_back(BallsFixture::note(3001, Rect(1000, 100, 50, 50), BallsFixture::id(3)));
    items.push_back(BallsFixture::label(3002, Rect(1000, 200, 50, 50), BallsFixture::id(3)));
    // This subgroup has no row role, unlike those of group 4, so its three cards are not counted
    // as group 3's and the ball stays empty.
    CanvasItem sub = BallsFixture::region(3003, Rect(1100, 100, 200, 200));
    sub.parentID = BallsFixture::id(3);
    items.push_back(sub);
    for (int i = 0; i < 3; ++i)
        items.push_back(BallsFixture::file(3010 + i, Rect(1100 + i * 30.0, 150, 20, 20), BallsFixture::id(3003)));
    // 4: a rows group of two rows and a note.
    items.push_back(BallsFixture::collapsed(4, Rect(1500, 0, 400, 456)));
    // Row 4001 comes first in the document but lies lower, at 200 against 40, and its right-hand
    // card is added before its left-hand one. Position must therefore decide twice: 4012 from the
    // upper row, then 4011 at x 1510 and 4010 at x 1600.
    CanvasItem rowA = BallsFixture::region(4001, Rect(1500, 200, 400, 100), RegionRole::row);
    CanvasItem rowB = BallsFixture::region(4002, Rect(1500, 40, 400, 100), RegionRole::row);
    rowA.parentID = rowB.parentID = BallsFixture::id(4);
    items.push_back(rowA);
    items.push_back(rowB);
    items.push_back(BallsFixture::file(4010, Rect(1600, 220, 20, 20), rowA.id));
    items.push_back(BallsFixture::file(4011, Rect(1510, 220, 20, 20), rowA.id));
    items.push_back(BallsFixture::file(4012, Rect(1510, 60, 20, 20), rowB.id));
    items.push_back(BallsFixture::note(4013, Rect(1700, 400, 20, 20), BallsFixture::id(4)));
    // 5: a card 0.5 tall, one without a path, one cached and two to fetch.
    items.push_back(BallsFixture::collapsed(5, Rect(2000, 0, 400, 456)));
    // picture() writes a real PNG for the card, which is why this function needs the fixture
    // itself and not just its static helpers.
    items.push_back(f.picture(5001, Rect(2000, 10, 120, 0.5), BallsFixture::id(5)));
    CanvasItem pathless = BallsFixture::file(5002, Rect(2100, 10, 100, 50), BallsFixture::id(5));
    pathless.path.reset();
    items.push_back(pathless);
    items.push_back(f.picture(5003, Rect(2200, 10, 100, 200), BallsFixture::id(5)));
    items.push_back(f.picture(5004, Rect(2300, 10, 100, 100), BallsFixture::id(5)));
    items.push_back(f.picture(5005, Rect(2000, 300, 100, 100), BallsFixture::id(5)));
    return items;
}

TEST_F(CanvasBalls, MembersAndTiles) {
    // At half zoom the right edge of group 5 lands at (2400 + 10) * 0.5 = 1205 across, so the five
    // groups fit in view together and each has a live layer.
    record.camera = Camera({-10, -10}, 0.5);
    std::vector<CanvasItem> board = memberBoard(*this);
    seed(board);
    // Card 5004's small thumbnail is cached already.
    std::string cachedPath = pictures.file("5004.png");
    cacheThumbnail(cachedPath, ThumbnailProvider::Size::small);
    // Counted after the caching above, so the request that filled the cache for card 5004 is not
    // taken for one made by the ball.
    const std::size_t before = thumbnailSource->started.size();
    makeView(true);

    // Reading order of group 1 runs from id 1100 down to 1001. Its tiles stop at the fortieth
    // card, 1061, while its members go on to the hundredth.
    std::vector<int> firstForty;
    for (int i = 0; i < 40; ++i) firstForty.push_back(1100 - i);
    std::vector<UUID> forty;
    for (int n : firstForty) forty.push_back(id(n));
    std::vector<UUID> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(id(1100 - i));
    struct Case {
        const char* name;
        int group;
        std::vector<UUID> members;
        std::vector<UUID> tiles;
    };
    const Case cases[] = {
        {"a hundred cards show the first forty", 1, hundred, forty},
        {"tops are rounded into rows, ties keep document order", 2,
         numbered({2002, 2001, 2003, 2005, 2004, 2006, 2007, 2008}),
         numbered({2002, 2001, 2003, 2005, 2004, 2006, 2007, 2008})},
        {"no cards of its own", 3, {}, {}},
        {"every row's cards, not the rows", 4, numbered({4012, 4011, 4010}), numbered({4012, 4011, 4010})},
        {"cards with and without paths", 5, numbered({5001, 5002, 5003, 5004, 5005}),
         numbered({5001, 5002, 5003, 5004, 5005})},
    };
    // Members are what the view finds in the document, tiles what the layer really shows; the two
    // differ for group 1. The empty group 3 still has a ball layer at full opacity, just without
    // tiles.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memberIDs(view->ballMembers(id(c.group))), c.members);
        auto layer = live(c.group);
        ASSERT_TRUE(layer);
        EXPECT_EQ(tileIDs(*layer->ball), c.tiles);
        EXPECT_EQ(layer->ball->tiles().size(), c.tiles.size());
        EXPECT_EQ(layer->ball->opacity(), 1);
    }

    // Visible balls leave out the empty one.
    std::vector<UUID> shown;
    // The ids are sorted before the comparison, so the order in which the view lists its balls
    // does not matter here.
    for (const auto& layer : view->visibleBalls()) shown.push_back(*layer->itemID);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, numbered({1, 2, 4, 5}));

    // Group 5: aspects, pictures and requests.
    const BallLayer& ball = *live(5)->ball;
    // Card 5001 is 120 wide and 0.5 tall, yet its aspect is 120 and not 240: the height counts as
    // 1 here. Card 5003 gives the plain 100 / 200 = 0.5.
    EXPECT_EQ(ball.items()[0].aspect, 120);
    EXPECT_EQ(ball.items()[2].aspect, 0.5);
    EXPECT_TRUE(ball.items()[1].image.isNull());
    EXPECT_TRUE(ball.tiles()[1]->contents().isNull());
    EXPECT_FALSE(ball.items()[0].image.isNull());  // the file's icon until its thumbnail comes
    PixelImagePointer cached = thumbnails->exactCachedImage(keyOf(cachedPath, ThumbnailProvider::Size::small));
    ASSERT_TRUE(cached);
    // Compares addresses, not pixels: the tile's image must use the cached bytes themselves
    // instead of a copy.
    EXPECT_EQ(ball.items()[3].image.constBits(), cached->bytes());

    // Thumbnails land on their tiles; the ones of other balls queue before them.
    answerAll();
    // answerAll reads the number of started requests afresh on each pass, so a request that starts
    // while earlier ones are being answered gets its answer too.
    PixelImagePointer third = thumbnails->exactCachedImage(keyOf(pictures.file("5003.png"), ThumbnailProvider::Size::small));
    ASSERT_TRUE(third);
    EXPECT_EQ(ball.tiles()[2]->contents().constBits(), third->bytes());
    std::vector<std::string> requested;
    for (std::size_t i = before; i < thumbnailSource->started.size(); ++i) {
        // The plain cards of the other groups ask for thumbnails as well, but their paths lie
        // outside the temporary folder. rfind with position 0 tests for the folder as a prefix.
        if (thumbnailSource->started[i].path.rfind(pictures.path().string(), 0) != 0) continue;
        requested.push_back(thumbnailSource->started[i].path);
        EXPECT_EQ(thumbnailSource->started[i].box, 256);
    }
    std::sort(requested.begin(), requested.end());
    // Card 5002 has no path to ask for and 5004 was cached at this size, which leaves three
    // requests.
    EXPECT_EQ(requested, (std::vector<std::string>{pictures.file("5001.png"), pictures.file("5003.png"),
                                                   pictures.file("5005.png")}));

}

TEST_F(CanvasBalls, ThumbnailsThatArriveLateLandOnlyOnTheirOwnCard) {
    record.camera = Camera({-10, -10}, 1);
    seed({collapsed(1, Rect(0, 0, 300, 356)), picture(11, Rect(0, 0, 100, 100), id(1)),
          picture(12, Rect(100, 0, 100, 100), id(1)), collapsed(2, Rect(5000, 0, 300, 356)),
          picture(21, Rect(5000, 0, 100, 100), id(2))});
    makeView(true);
    auto layer = live(1);
    ASSERT_TRUE(layer);
    // Just cards 11 and 12 have asked so far, since group 2 starts at x 5000, out of view. Their
    // requests stay open while the layer changes hands.
    ASSERT_EQ(thumbnailSource->started.size(), 2u);

    // The layer goes back to the pool and comes out for group 2.
    view->setCamera(Camera({4990, -10}, 1), false);
    ASSERT_EQ(live(2), layer);
    ASSERT_FALSE(live(1));
    // The cache key of a QImage changes when its contents do, so an equal key afterwards shows
    // that the answers for cards 11 and 12 left the tile of card 21 alone.
    const std::vector<qint64> before = {layer->ball->tiles()[0]->contents().cacheKey()};
    thumbnailSource->answer(0, decoded(thumbnailSource->started[0].path));
    thumbnailSource->answer(1, decoded(thumbnailSource->started[1].path));
    loop->runPending();
    EXPECT_EQ(tileIDs(*layer->ball), numbered({21}));
    EXPECT_EQ(layer->ball->tiles()[0]->contents().cacheKey(), before[0]);

    // Once the canvas is gone, a late answer finds nothing to change.
    ASSERT_EQ(thumbnailSource->started.size(), 3u);
    // Both the view and the test's own hold on the layer go before the answer comes, so the
    // callback has to cope with its target being gone.
    view.reset();
    layer.reset();
    thumbnailSource->answer(2, decoded(thumbnailSource->started[2].path));
    loop->runPending();
}

// Two balls in view, a third far to the right.
class CanvasBallSpin : public CanvasBalls {
public:
    // Groups 1 and 2 hold two and three cards. The note at x 20000 gives a camera at 19990
    // something to show with no ball near it.
    void seedThreeBalls() {
        seed({collapsed(1, Rect(0, 0, 300, 356)), picture(11, Rect(0, 0, 100, 100), id(1)),
              picture(12, Rect(100, 0, 100, 50), id(1)), collapsed(2, Rect(400, 0, 300, 356)),
              picture(21, Rect(400, 0, 100, 100), id(2)), picture(22, Rect(500, 0, 100, 100), id(2)),
              picture(23, Rect(600, 0, 100, 100), id(2)), note(30, Rect(20000, 0, 100, 100))});
    }
    // Works out the placements for the angle afresh and compares them with the tile layers: the
    // middle of each frame is the position, and the depth times 100 is the stacking order. Both
    // groups are held to the same angle, so a ball out of step fails.
    void expectTilesAt(double angle) {
        for (int group : {1, 2}) {
            auto layer = live(group);
            ASSERT_TRUE(layer);
            auto placed = layer->ball->placements(angle);
            ASSERT_EQ(placed.size(), layer->ball->tiles().size());
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const Layer& tile = *layer->ball->tiles()[i];
                EXPECT_NEAR(tile.position().x, placed[i].frame.midX(), 1e-9) << group << " #" << i;
                EXPECT_NEAR(tile.position().y, placed[i].frame.midY(), 1e-9) << group << " #" << i;
                EXPECT_NEAR(tile.zPosition(), placed[i].depth * 100, 1e-9);
            }
        }
    }
};

TEST_F(CanvasBallSpin, EveryBallTurnsInStepOnTheLoopClock) {
    record.camera = Camera({-10, -10}, 1);
    seedThreeBalls();
    makeView(true);
    // The first drawing, before any frame step, already uses the clock's present time. Later
    // frames use the link's target time, one frame interval ahead of now.
    expectTilesAt(loop->now() * BallGeometry::spinSpeed);
    loop->advance(1.0);
    view->stepFrame();
    ASSERT_TRUE(ballLink());
    EXPECT_NEAR(ballLink()->targetTimestamp(), loop->now() + LayerView::kFrameInterval, 1e-12);
    expectTilesAt(ballLink()->targetTimestamp() * BallGeometry::spinSpeed);
    // Makes sure the angle matters at all: were the placements at 0 and after one second's turn
    // the same, the position checks above would prove nothing.
    EXPECT_NE(live(1)->ball->placements(0)[0].frame, live(1)->ball->placements(1.0 * BallGeometry::spinSpeed)[0].frame);
}

TEST_F(CanvasBallSpin, OneLinkMadeOnFirstNeedThenOnlyPausedAndResumed) {
    record.camera = Camera({19990, -10}, 1);
    seedThreeBalls();
    makeView(true);
    EXPECT_FALSE(ballLink());

    view->setCamera(Camera({-10, -10}, 1), false);
    ASSERT_TRUE(ballLink());
    // The bare address is kept so that each step can tell the same link, paused or resumed, from a
    // new one put in its place.
    const DisplayLink* link = ballLink().get();
    struct Step {
        const char* name;
        std::function<void()> change;
        bool paused;
    };
    // The steps build on each other and must run in this order: each resume follows the pause
    // before it, and the last one starts from a visible canvas with both balls turning.
    const Step steps[] = {
        {"the balls scroll out of view", [&] { view->setCamera(Camera({19990, -10}, 1), false); }, true},
        {"they come back", [&] { view->setCamera(Camera({-10, -10}, 1), false); }, false},
        {"the canvas is hidden", [&] { view->hide(); }, true},
        {"it shows again", [&] { view->show(); }, false},
        {"the last ball is expanded", [&] {
             controller->toggleCollapse(IDSet{id(1), id(2)});
             loop->advance(1);
         }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_TRUE(ballLink());
        EXPECT_EQ(ballLink().get(), link);
        EXPECT_EQ(ballLink()->isPaused(), step.paused);
    }
}

TEST_F(CanvasBallSpin, ReducedMotionHoldsEveryBallAtOneAngle) {
    // Put in place before makeView, so the view has reduced motion from its first drawing on.
    canvasWorkspace = std::make_shared<MotionlessWorkspace>();
    record.camera = Camera({-10, -10}, 1);
    seedThreeBalls();
    makeView(true);
    expectTilesAt(0.6);
    loop->advance(3);
    // Three seconds and a frame step later the tiles still stand at 0.6, and no link has been made
    // at all, not even a paused one.
    view->stepFrame();
    EXPECT_FALSE(ballLink());
    expectTilesAt(0.6);
}

TEST_F(CanvasBallSpin, PopulatingAnOpenGroupDoesNothing) {
    record.camera = Camera({-10, -10}, 1);
    seedThreeBalls();
    makeView(true);
    ASSERT_TRUE(ballLink());
    ASSERT_FALSE(ballLink()->isPaused());
    auto layer = live(1);
    const std::vector<UUID> shown = tileIDs(*layer->ball);
    // With no ball left in view the spin would pause, if anything asked it to.
    live(1)->ball->setHidden(true);
    live(2)->ball->setHidden(true);
    // An edited copy; the document keeps group 2 collapsed. It is handed over with group 1's
    // layer, so if the call did fill the ball, the tiles would change from 11 and 12 to other
    // cards.
    CanvasItem open = *controller->document().find(id(2));
    open.isCollapsed = false;
    view->populateBall(layer, open);
    EXPECT_FALSE(ballLink()->isPaused());
    EXPECT_EQ(tileIDs(*layer->ball), shown);
}

}  // namespace
}  // namespace tesselwick::testing
