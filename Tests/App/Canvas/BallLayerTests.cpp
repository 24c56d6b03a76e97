/*
 * Tests a layer that arranges picture tiles on a turning ball. setItems builds the tile layers,
 * placements computes a frame and a depth per tile for an angle, and render writes those values to
 * the tiles without animating them. The tests compare tiles by identity to see when they are
 * rebuilt, and recompute the projection by hand to check sizes, centres and depths. The fixture
 * gives each test a new ball in a 100 by 100 frame.
 */
#include <cmath>
#include <numbers>

#include "Canvas/Balls/BallLayer.h"
#include "CanvasLayersSupport.h"
#include "Layers/LayerTransaction.h"
#include "System/PixelImageQt.h"

namespace tesselwick {
namespace {

using namespace testing;

UUID tileID(int n) {
    // The number goes high byte first into the last two bytes, so 258 becomes 1, 2; ids repeat
    // beyond 65535.
    std::array<std::uint8_t, 16> bytes{};
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return UUID(bytes);
}

std::vector<BallLayer::Item> tileItems(int count, double aspect = 1, int first = 1) {
    // The ids depend only on first and the index, so two calls give equal ids with separately made
    // images.
    std::vector<BallLayer::Item> items;
    for (int i = 0; i < count; ++i)
        items.push_back({tileID(first + i), qImage(solidImage(4, 4, 0xff000000u + static_cast<unsigned>(i))), aspect});
    return items;
}

// Held, so that a freed tile's address cannot come back for a new one.
std::vector<Layer::Ref> tilePointers(const BallLayer& ball) { return ball.tiles(); }

// What a tile shows apart from its placement.
std::string tileLook(const Layer& tile) {
    // Position, bounds, z position and opacity are left out because render changes them; the rest
    // must read the same before and after a turn.
    const LayerState& s = tile.modelState();
    return std::to_string(s.anchorPoint.x) + "," + std::to_string(s.anchorPoint.y) + "," +
           std::to_string(s.isHidden) + std::to_string(s.masksToBounds) + "," + std::to_string(s.contents.cacheKey()) +
           "," + std::to_string(static_cast<int>(s.contentsGravity)) + "," + std::to_string(s.cornerRadius) + "," +
           std::to_string(s.borderWidth) + "," + std::to_string(s.borderColor.alpha) + "," +
           std::to_string(s.backgroundColor.alpha) + "," + std::to_string(s.transform.isIdentity());
}

class BallLayerTest : public LayerTest {
protected:
    std::shared_ptr<BallLayer> ball = BallLayer::make();
    void SetUp() override {
        LayerTest::SetUp();
        ball->setFrame(Rect(0, 0, 100, 100));
    }
};

TEST_F(BallLayerTest, TilesAreMadeOncePerListOfIDs) {
    struct Step {
        const char* name;
        std::vector<BallLayer::Item> items;
        bool keepsTiles;
        std::size_t tiles;
    };
    // Swapping keeps the set of ids and changes only their order, which still has to rebuild the
    // tiles.
    std::vector<BallLayer::Item> reordered = tileItems(5);
    std::swap(reordered[1], reordered[3]);
    // The steps run in order on one ball, so whether tiles are kept depends on the step before:
    // the 45 items were cut to ids 1 to 40, which is why the next 40 match.
    const Step steps[] = {
        {"45 items show the first 40", tileItems(45), false, 40},
        {"the same ids with new images", tileItems(40, 1.5), true, 40},
        {"five items", tileItems(5), false, 5},
        {"the same five again", tileItems(5), true, 5},
        {"the same ids in another order", reordered, false, 5},
        {"an empty list", {}, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        auto before = tilePointers(*ball);
        ball->setItems(step.items);
        ASSERT_EQ(ball->tiles().size(), step.tiles);
        EXPECT_EQ(ball->items().size(), step.tiles);
        EXPECT_EQ(ball->points(), BallGeometry::points(static_cast<int>(step.tiles)));
        EXPECT_EQ(ball->sublayers(), ball->tiles());
        if (step.keepsTiles) {
            EXPECT_EQ(tilePointers(*ball), before);
        } else {
            for (const Layer::Ref& old : before) {
                // A replaced tile has to be detached as well as absent from the new list.
                EXPECT_EQ(old->superlayer(), nullptr);
                for (const auto& tile : ball->tiles()) EXPECT_NE(tile, old);
            }
        }
        for (std::size_t i = 0; i < step.tiles; ++i) {
            EXPECT_EQ(ball->items()[i].id, step.items[i].id);
            EXPECT_EQ(ball->tiles()[i]->contents().cacheKey(), step.items[i].image.cacheKey());
        }
    }
    // The last step left the ball empty, so this turn covers rendering without tiles.
    EXPECT_TRUE(ball->placements(0.3).empty());
    ball->render(0.3);
    EXPECT_TRUE(ball->sublayers().empty());
}

TEST_F(BallLayerTest, TilesShowThePicturesWithoutACopyAndAreSetUpOnce) {
    PixelImagePointer picture = solidImage(8, 8, 0xff336699u);
    ball->setItems({{tileID(1), qImage(picture), 1}, {tileID(2), QImage(), 1}});
    const Layer& tile = *ball->tiles()[0];
    // Equal pixel addresses prove that the tile shares the picture's buffer.
    EXPECT_EQ(tile.contents().constBits(), picture->bytes());
    EXPECT_TRUE(ball->tiles()[1]->contents().isNull());
    EXPECT_EQ(tile.actions(), BallLayer::noActions());
    EXPECT_EQ(ball->actions(), BallLayer::noActions());
    EXPECT_EQ(tile.contentsGravity(), ContentsGravity::resizeAspectFill);
    EXPECT_TRUE(tile.masksToBounds());
    EXPECT_EQ(tile.cornerRadius(), 5);
    EXPECT_EQ(tile.borderWidth(), 2);
    expectColor(tile.borderColor(), 1, 1, 1, 0.95);
    expectColor(tile.backgroundColor(), 0.5, 0.5, 0.5, 0.25);
    ASSERT_EQ(BallLayer::noActions()->size(), 8u);
    for (const char* key : {"position", "bounds", "transform", "zPosition", "opacity", "contents", "hidden", "sublayers"})
        EXPECT_TRUE(BallLayer::noActions()->count(key)) << key;
}

TEST_F(BallLayerTest, SetImageChangesOnlyTheTileWithThatID) {
    ball->setItems(tileItems(3));
    const auto before = tilePointers(*ball);
    const qint64 second = ball->tiles()[1]->contents().cacheKey();
    QImage red = qImage(solidImage(4, 4, 0xffff0000u));

    // No item has id 99, so no tile may take the picture.
    ball->setImage(red, tileID(99));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(ball->tiles()[i]->contents().cacheKey(), red.cacheKey());

    ball->setImage(red, tileID(3));
    EXPECT_EQ(ball->tiles()[2]->contents().cacheKey(), red.cacheKey());
    // The stored item has to change along with the tile, or the two would disagree about the
    // picture.
    EXPECT_EQ(ball->items()[2].image.cacheKey(), red.cacheKey());
    EXPECT_EQ(ball->tiles()[1]->contents().cacheKey(), second);

    ball->setImage(QImage(), tileID(1));
    EXPECT_TRUE(ball->tiles()[0]->contents().isNull());
    EXPECT_TRUE(ball->items()[0].image.isNull());
    EXPECT_EQ(tilePointers(*ball), before);
}

TEST_F(BallLayerTest, OneTileAtAngleZero) {
    ball->setItems(tileItems(1));
    auto placed = ball->placements(0);
    ASSERT_EQ(placed.size(), 1u);
    // The base side 36 (0.36 of 100) times the perspective 3.2 / (3.2 − cos 0.32) = 1.4217 times
    // 0.8 + 0.2 × 0.9746 = 0.9949 gives 50.92.
    EXPECT_NEAR(placed[0].frame.width(), 50.92, 0.01);
    EXPECT_NEAR(placed[0].frame.height(), 50.92, 0.01);
    EXPECT_NEAR(placed[0].frame.midX(), 50, 0.01);
    // The tilt of 0.32 lifts the front tile: the radius is 50 − 0.55 × 36 = 30.2, and 30.2 × sin
    // 0.32 × 1.4217 = 13.51 is taken from the centre at 50.
    EXPECT_NEAR(placed[0].frame.midY(), 36.49, 0.01);
    EXPECT_NEAR(placed[0].depth, 0.9746, 0.0001);
    ball->render(0);
    const Layer& tile = *ball->tiles()[0];
    // The z position is 100 × depth, and the opacity is 0.45 + 0.55 × 0.9746 = 0.986.
    EXPECT_NEAR(tile.zPosition(), 97.46, 0.01);
    EXPECT_NEAR(tile.opacity(), 0.986, 0.001);
    EXPECT_NEAR(tile.position().x, 50, 0.01);
    EXPECT_NEAR(tile.position().y, 36.49, 0.01);
    EXPECT_EQ(tile.bounds().origin, (Point{0, 0}));
    EXPECT_NEAR(tile.bounds().width(), 50.92, 0.01);
}

TEST_F(BallLayerTest, AspectsAreClampedAndNeverNaN) {
    struct Case {
        double aspect;
        double drawnAs;
    };
    // Finite aspects are held between 0.5 and 2, so −3 gives 0.5; NaN and infinity count as
    // square.
    for (const Case& c : {Case{4, 2}, Case{0.1, 0.5}, Case{1.5, 1.5}, Case{std::nan(""), 1},
                          Case{std::numeric_limits<double>::infinity(), 1}, Case{-3, 0.5}}) {
        SCOPED_TRACE(c.aspect);
        ball->setItems(tileItems(1, c.aspect));
        auto placed = ball->placements(0);
        ASSERT_EQ(placed.size(), 1u);
        const double side = 36 * (3.2 / (3.2 - std::cos(0.32))) * (0.8 + 0.2 * placed[0].depth);
        // Width is multiplied by the root of the aspect and height divided by it, so the area
        // stays side squared: aspect 2 gives 1.414 and 0.707 of the side.
        EXPECT_NEAR(placed[0].frame.size.width, side * std::sqrt(c.drawnAs), 1e-9);
        EXPECT_NEAR(placed[0].frame.size.height, side / std::sqrt(c.drawnAs), 1e-9);
        EXPECT_NEAR(placed[0].frame.midX(), 50, 1e-9);
    }
}

TEST_F(BallLayerTest, BaseTileSizeFollowsTheCount) {
    struct Case {
        int count;
        double factor;
    };
    // The factor is 0.62 / √count held between 0.15 and 0.36: two tiles would give 0.438 and are
    // capped, 18 would give 0.146 and are raised.
    for (const Case& c : {Case{1, 0.36}, Case{2, 0.36}, Case{3, 0.62 / std::sqrt(3.0)}, Case{4, 0.31},
                          Case{9, 0.62 / 3}, Case{18, 0.15}, Case{40, 0.15}}) {
        SCOPED_TRACE(c.count);
        ball->setFrame(Rect(10, 20, 200, 200));
        ball->setItems(tileItems(c.count));
        const double angle = 1.1;
        auto placed = ball->placements(angle);
        ASSERT_EQ(placed.size(), static_cast<std::size_t>(c.count));
        const double t = 200 * c.factor, r = 100 - 0.55 * t;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            auto p = BallGeometry::project(ball->points()[i], angle, 0.32, 3.2);
            EXPECT_NEAR(placed[i].frame.width() / (p.scale * (0.8 + 0.2 * p.depth)), t, 1e-9);
            // Placements are in the ball's own bounds: the centre is (100, 100) although its frame
            // starts at (10, 20).
            EXPECT_NEAR(placed[i].frame.midX(), 100 + r * p.x, 1e-9);
            EXPECT_NEAR(placed[i].frame.midY(), 100 + r * p.y, 1e-9);
            EXPECT_EQ(placed[i].depth, p.depth);
        }
    }
    EXPECT_NEAR(0.62 / std::sqrt(3.0), 0.358, 0.001);
}

// A turn repaints only the reach: every tile, at every count, aspect and
// angle, lies inside it, in a ball that is not square too.
TEST_F(BallLayerTest, TilesNeverLeaveTheChangeReach) {
    for (const Rect frame : {Rect(0, 0, 100, 100), Rect(10, 20, 240, 240), Rect(0, 0, 120, 80)}) {
        ball->setFrame(frame);
        // Read once, before this frame gets its items, so one reach has to hold for every count
        // and aspect below.
        const Rect reach = *ball->changeReach();
        EXPECT_TRUE(reach.contains(ball->bounds()));
        for (int count : {1, 2, 5, 12, 40})
            for (double aspect : {0.1, 1.0, 1.6, 9.0}) {
                ball->setItems(tileItems(count, aspect));
                for (int step = 0; step < 360; ++step)
                    for (const BallLayer::Placement& place : ball->placements(step * std::numbers::pi / 180))
                        ASSERT_TRUE(reach.contains(place.frame))
                            << frame.width() << "x" << frame.height() << ", " << count << " tiles of " << aspect
                            << " at " << step << " degrees";
            }
    }
}

TEST_F(BallLayerTest, RenderPlacesTilesWithoutAnimationsEvenInsideAnAnimatedTransaction) {
    ball->setItems(tileItems(12));
    ball->render(0);
    std::vector<std::string> looks;
    for (const auto& tile : ball->tiles()) looks.push_back(tileLook(*tile));

    LayerTransaction::begin();
    // The enclosing duration of one second is what changes left unsuppressed would pick up as
    // animations.
    LayerTransaction::setAnimationDuration(1);
    ball->render(2.5);
    LayerTransaction::commit();

    auto placed = ball->placements(2.5);
    for (std::size_t i = 0; i < ball->tiles().size(); ++i) {
        const Layer& tile = *ball->tiles()[i];
        EXPECT_EQ(tile.animationKeys(), std::vector<std::string>{}) << i;
        EXPECT_EQ(tileLook(tile), looks[i]) << i;
        EXPECT_EQ(tile.bounds(), Rect(0, 0, placed[i].frame.size.width, placed[i].frame.size.height));
        EXPECT_EQ(tile.position(), placed[i].frame.center());
        EXPECT_EQ(tile.zPosition(), placed[i].depth * 100);
        EXPECT_EQ(tile.opacity(), 0.45 + 0.55 * placed[i].depth);
    }
    EXPECT_TRUE(ball->animationKeys().empty());
}

}  // namespace
}  // namespace tesselwick
