/*
 * Tests the builders that turn a ball scene into timed layer animations. The builders add their
 * layers under a clock layer and extend the timeline's end. The first fixture finds single
 * animations by key and reads their start, duration and first value. The second freezes the clock
 * and compares what is presented at the start and at the end of each style. Lookups search the
 * clock's children, so a case that builds again first swaps in a new clock and timeline; otherwise
 * it would find the tracks of the case before.
 */
#include <cmath>
#include <numbers>

#include "BallTransitionStylesSupport.h"

namespace tesselwick {
namespace {

using namespace testing;
using BT = BallTransition;

class BallTransitionCases : public LayerTest {
protected:
    Layer::Ref clock = Layer::make();
    BT::Timeline timeline{clock, 0};

    // Returns the nth child of the clock, counted from 0 in layer order, that has the key.
    // Children without it do not use up the count, because && tests the key first. Null when there
    // are too few.
    const Layer* withKey(const std::string& key, std::size_t nth = 0) const {
        for (const auto& layer : clock->sublayers())
            if (layer->animation(key) && nth-- == 0) return layer.get();
        return nullptr;
    }
    const LayerAnimation* track(const std::string& key, std::size_t nth = 0) const {
        const Layer* layer = withKey(key, nth);
        return layer ? layer->animation(key) : nullptr;
    }
    // The small late start is taken off so that tests can compare with plain times. A missing
    // track gives −1, which no expected time equals.
    static double begin(const LayerAnimation* a) { return a ? a->beginTime - 0.0001 : -1; }
    static double end(const LayerAnimation* a) { return a ? a->beginTime - 0.0001 + a->duration : -1; }
    template <typename T>
    static T first(const LayerAnimation* a) {
        // A keyframe track starts at its first value, a basic one at fromValue. T must be the type
        // the track holds, or std::get throws; a missing track gives T{}.
        if (const auto* k = dynamic_cast<const KeyframeAnimation*>(a)) return std::get<T>(k->values.front());
        if (const auto* b = dynamic_cast<const BasicAnimation*>(a)) return std::get<T>(*b->fromValue);
        return T{};
    }
    static BallScene::Card card(Rect open, std::optional<Rect> tile, double depth) {
        return {UUID::random(), QImage(), open, tile, depth};
    }
};

TEST_F(BallTransitionCases, BuildingBlocks) {
    BallScene scene = threeCardScene();
    {
        SCOPED_TRACE("a fade without cards still has its box and glow");
        // The cards stay cleared for the later blocks too, as the whole test shares one scene.
        scene.cards.clear();
        BT::buildFade(scene, timeline);
        EXPECT_NEAR(timeline.end, 0.2, 1e-12);
        EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "box"}));
    }
    {
        SCOPED_TRACE("a box arriving at the end of a short timeline starts at 0");
        clock = Layer::make();
        timeline = {clock, 0.1};
        // AtEnd counts back from the timeline's end: 0.1 − 0.2 would be −0.1, so the start is held
        // at 0 and the box itself moves the end to 0.2.
        BT::addBox(scene, BT::AtEnd{0.2}, timeline);
        EXPECT_NEAR(begin(track("box")), 0, 1e-12);
        EXPECT_NEAR(timeline.end, 0.2, 1e-12);
    }
    {
        SCOPED_TRACE("a title whose end is not after its start lasts 0.05 s");
        clock = Layer::make();
        timeline = {clock, 0};
        BT::addTitle(scene, 0.3, 0.2, timeline);
        for (const char* key : {"move", "size"}) {
            EXPECT_NEAR(begin(track(key)), 0.3, 1e-12) << key;
            EXPECT_NEAR(track(key)->duration, 0.05, 1e-12) << key;
        }
        EXPECT_NEAR(track("turn")->duration, 0.05, 1e-12);
    }
    // The scale is held between 1 and 12: 0 is raised, 20 is cut and 3 passes. NaN compares false
    // with everything, so it needs its own fallback to 1.
    for (auto [ppp, scale] : {std::pair{0.0, 1.0}, {20.0, 12.0}, {3.0, 3.0}, {NAN, 1.0}}) {
        SCOPED_TRACE("title contents scale for " + std::to_string(ppp));
        clock = Layer::make();
        timeline = {clock, 0};
        scene.pixelsPerPoint = ppp;
        BT::addTitle(scene, 0, 1, timeline);
        EXPECT_DOUBLE_EQ(withKey("move")->contentsScale(), scale);
    }
    {
        SCOPED_TRACE("equal font sizes scale from 1 to 1");
        clock = Layer::make();
        timeline = {clock, 0};
        scene.openTitle.fontSize = scene.ballTitle.fontSize;
        BT::addTitle(scene, 0, 1, timeline);
        // The title's size track holds a plain scale factor, unlike a card's, which holds a Size.
        const auto* size = dynamic_cast<const BasicAnimation*>(track("size"));
        ASSERT_NE(size, nullptr);
        EXPECT_DOUBLE_EQ(std::get<double>(*size->fromValue), 1);
        EXPECT_DOUBLE_EQ(std::get<double>(*size->toValue), 1);
    }
    {
        SCOPED_TRACE("a card without a picture still gets a bordered flier");
        clock = Layer::make();
        timeline = {clock, 0};
        auto layer = BT::flier(card(Rect(0, 0, 40, 30), std::nullopt, 0.5), timeline);
        EXPECT_TRUE(layer->contents().isNull());
        EXPECT_DOUBLE_EQ(layer->borderWidth(), 2);
        expectColor(layer->borderColor(), 1, 1, 1, 0.9);
        EXPECT_DOUBLE_EQ(layer->cornerRadius(), 6);
        EXPECT_TRUE(layer->masksToBounds());
        EXPECT_EQ(layer->contentsGravity(), ContentsGravity::resizeAspectFill);
    }
}

TEST_F(BallTransitionCases, TitlesArePlainTextAndTheirSizesAreClamped) {
    BallScene scene = threeCardScene();
    scene.ballTitle.text = "<b>x</b>";
    BT::addTitle(scene, 0, 1, timeline);
    const auto* text = dynamic_cast<const TextLayer*>(withKey("move"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->string(), "<b>x</b>");
    EXPECT_EQ(text->fontWeight(), 600);
    const Size huge = BT::titleSize(1e300, 1e300);
    // Both sides stop at the largest int, since converting a larger double to int is undefined.
    EXPECT_DOUBLE_EQ(huge.width, std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ(huge.height, std::numeric_limits<int>::max());
    EXPECT_EQ(BT::titleSize(10.2, 10), (Size{15, 13}));
}

TEST_F(BallTransitionCases, FanOutSpinOutAndGrow) {
    BallScene scene = threeCardScene();
    const Point c = scene.ballRect.center();
    {
        SCOPED_TRACE("fan-out of one card starts at 0 and still ends at 0.92");
        scene.cards = {card(Rect(0, 300, 80, 60), std::nullopt, 0.5)};
        BT::buildFanOut(scene, timeline);
        EXPECT_NEAR(begin(track("show")), 0, 1e-12);
        EXPECT_NEAR(timeline.end, 0.92, 1e-12);
        const LayerAnimation* title = nullptr;
        // The card has a move track too, so the title is found by its layer type instead of by
        // key.
        for (const auto& layer : clock->sublayers())
            if (dynamic_cast<TextLayer*>(layer.get())) title = layer->animation("move");
        EXPECT_NEAR(begin(title), 0.08, 1e-12);
        EXPECT_NEAR(end(title), 0.84, 1e-12);
        SCOPED_TRACE("without a tile it starts as the 8 × 8 square on the ball's centre, unseen");
        EXPECT_EQ(first<Point>(track("move")), c);
        EXPECT_EQ(first<Size>(track("size")), (Size{8, 8}));
        EXPECT_DOUBLE_EQ(first<double>(track("show")), 0);
    }
    for (auto [depth, opacity] : {std::pair{1.0, 1.0}, {0.0, 0.45}}) {
        SCOPED_TRACE("fan-out start opacity at depth " + std::to_string(depth));
        clock = Layer::make();
        timeline = {clock, 0};
        scene.cards = {card(Rect(0, 300, 80, 60), Rect(140, 140, 20, 20), depth)};
        BT::buildFanOut(scene, timeline);
        // The start opacity is 0.45 + 0.55 × depth held as a float: 0.45 becomes about 0.44999999,
        // so the expected value goes through float too.
        EXPECT_DOUBLE_EQ(first<double>(track("show")), double(float(opacity)));
    }
    auto angleOf = [&](Point p) { return std::atan2(p.y - c.y, p.x - c.x); };
    // Looks the track up at each call, so it follows the clock that the block has just built.
    auto points = [&]() { return dynamic_cast<const KeyframeAnimation*>(track("move"))->values; };
    {
        SCOPED_TRACE("spin-out: a tile within a point of the centre starts 1.105 behind its target");
        clock = Layer::make();
        timeline = {clock, 0};
        // So close to the centre the tile's own angle means little, so the start angle is derived
        // from the target.
        scene.cards = {card(Rect(150, 300, 80, 60), Rect(140.5, 140.5, 20, 20), 1)};  // tile centre 0.5 right of c
        BT::buildSpinOut(scene, timeline);
        const double target = angleOf(scene.cards[0].open.center());
        // At P = 1/16 the radius has grown; the angle is θ₀ + the early turn and swing.
        const double p = 1 / 16.0;
        // The target is atan2(180, 40) = 1.352. The smoothstep term adds 1.105 × 0.01123 = 0.012
        // and the swing 0.85 × 0.195 = 0.166, so the angle is about 0.425.
        const double expected = target - 1.105 + 1.105 * p * p * (3 - 2 * p) + 0.85 * std::sin(std::numbers::pi * p);
        EXPECT_NEAR(angleOf(std::get<Point>(points()[1])), expected, 1e-9);
    }
    {
        SCOPED_TRACE("spin-out from −3.0 to 3.0 turns the short way");
        clock = Layer::make();
        timeline = {clock, 0};
        const Point tile{c.x + 30 * std::cos(-3.0), c.y + 30 * std::sin(-3.0)};
        const Point open{c.x + 200 * std::cos(3.0), c.y + 200 * std::sin(3.0)};
        scene.cards = {card(Rect(open.x - 40, open.y - 30, 80, 60), Rect(tile.x - 5, tile.y - 5, 10, 10), 1)};
        BT::buildSpinOut(scene, timeline);
        // The plain difference of the angles is 6.0, nearly a full turn; taking off 2π leaves the
        // short way across the ±π line.
        const double delta = 6.0 - 2 * std::numbers::pi;
        EXPECT_NEAR(delta, -0.283, 0.001);
        // The values lie a sixteenth apart, so number 8 is P = 0.5: the smoothstep is 0.5 and the
        // sine is 1, which adds the whole swing of 0.85.
        EXPECT_NEAR(angleOf(std::get<Point>(points()[8])), -3.0 + delta * 0.5 + 0.85, 1e-9);
    }
    {
        SCOPED_TRACE("spin-out without cards");
        clock = Layer::make();
        timeline = {clock, 0};
        scene.cards.clear();
        BT::buildSpinOut(scene, timeline);
        EXPECT_NEAR(end(track("glow")), 0.4, 1e-12);
        EXPECT_NEAR(timeline.end, 1.13, 1e-12);
        // With no cards in the scene, the first move track belongs to the title.
        EXPECT_NEAR(begin(track("move")), 0.1, 1e-12);
        EXPECT_NEAR(end(track("move")), 1.03, 1e-12);
        // The box takes the last 0.2 s, 1.13 − 0.2 = 0.93, and so overlaps the title's final 0.1
        // s.
        EXPECT_NEAR(begin(track("box")), 0.93, 1e-12);
        EXPECT_NEAR(end(track("box")), 1.13, 1e-12);
    }
    {
        SCOPED_TRACE("grow from an 80 × 60 ball into a 400 × 300 frame");
        clock = Layer::make();
        timeline = {clock, 0};
        scene.ballRect = Rect(0, 0, 80, 60);
        scene.openRect = Rect(0, 100, 400, 300);
        scene.cards = {card(Rect(300, 300, 80, 60), std::nullopt, 0.5)};
        BT::buildGrow(scene, timeline);
        const Layer* disc = withKey("corner");
        ASSERT_NE(disc, nullptr);
        // The disc is the largest circle that fits the ball's rectangle, so the shorter side 60
        // sets its size and half of that its corner.
        EXPECT_EQ(first<Size>(disc->animation("size")), (Size{60, 60}));
        EXPECT_DOUBLE_EQ(first<double>(disc->animation("corner")), 30);
        EXPECT_EQ(first<Point>(disc->animation("move")), (Point{40, 30}));
        // The card's offset from the open centre (200, 250) is (140, 80); k = 0.15.
        const Point start = first<Point>(track("move", 1));
        EXPECT_NEAR(start.x, 40 + 0.15 * 140, 1e-9);
        EXPECT_NEAR(start.y, 30 + 0.15 * 80, 1e-9);
    }
    {
        SCOPED_TRACE("grow without cards: disc, glow and title, ending at 0.66");
        clock = Layer::make();
        timeline = {clock, 0};
        scene.cards.clear();
        BT::buildGrow(scene, timeline);
        EXPECT_NEAR(timeline.end, 0.66, 1e-12);
        EXPECT_EQ(clock->sublayers().size(), 4U);
    }
}

TEST_F(BallTransitionCases, UnwrapDealAndRipple) {
    BallScene scene = threeCardScene();  // ball (100, 100, 100, 100): c = (150, 150), ρ = 42
    const double pi = std::numbers::pi;
    struct Row {
        const char* name;
        Rect tile;
        double depth;
        double yaw;
        double pitch;
    };
    // A tile at x = 190 has its centre 50 right of c, beyond ρ = 42, so the ratio has to be capped
    // at 1 to give π/2. Front and back meet at that edge, so both depths expect the same yaw; on
    // the centre, the back one is turned by π.
    const std::vector<Row> rows = {
        {"front, ρ or more to the right", Rect(190, 140, 20, 20), 0.5, pi / 2, 0},
        {"back, ρ or more to the right", Rect(190, 140, 20, 20), 0.3, pi / 2, 0},
        {"back, straight in front of the centre", Rect(140, 140, 20, 20), 0.3, pi, 0},
        {"front, ρ or more straight below", Rect(140, 190, 20, 20), 0.7, 0, pi / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clock = Layer::make();
        timeline = {clock, 0};
        scene.cards = {card(Rect(0, 300, 80, 60), row.tile, row.depth)};
        BT::buildUnwrap(scene, timeline);
        Transform3D flat;
        // The perspective distance is 2.4 times the card's 80 point side, so the entry is −1/192.
        flat.setM34(-1 / (2.4 * 80));
        // Pitch, yaw and perspective are joined in this order; matrix products do not commute, so
        // another order would give another start.
        const Transform3D expected =
            Transform3D::rotation(-row.pitch, 1, 0, 0).concat(Transform3D::rotation(row.yaw, 0, 1, 0)).concat(flat);
        expectValueNear(first<Transform3D>(track("turn")), expected, "start transform");
    }
    {
        SCOPED_TRACE("unwrap without cards");
        clock = Layer::make();
        timeline = {clock, 0};
        scene.cards.clear();
        BT::buildUnwrap(scene, timeline);
        EXPECT_NEAR(end(track("glow")), 0.35, 1e-12);
        EXPECT_NEAR(timeline.end, 1.11, 1e-12);
        EXPECT_NEAR(begin(track("move")), 0.12, 1e-12);
        EXPECT_NEAR(end(track("move")), 1.01, 1e-12);
        EXPECT_NEAR(begin(track("box")), 0.91, 1e-12);
    }
    struct OrderRow {
        const char* name;
        std::vector<Point> origins;
        std::vector<std::size_t> order;
    };
    // In the first row the card at x = 25 is dealt last although its top edge is the highest,
    // because the column counts before the top edge.
    const std::vector<OrderRow> orders = {
        {"left edges 0, 15 and 25: columns 0, 0 and 1", {{25, 0}, {15, 50}, {0, 100}}, {1, 2, 0}},
        {"same column: top edges alone, even when a later card is further left", {{15, 10}, {0, 50}, {10, 5}}, {2, 0, 1}},
    };
    for (const OrderRow& row : orders) {
        SCOPED_TRACE(row.name);
        scene.cards.clear();
        for (Point o : row.origins) scene.cards.push_back(card(Rect(o.x, o.y, 10, 10), std::nullopt, 0.5));
        const auto dealt = BT::dealOrder(scene);
        for (std::size_t i = 0; i < row.order.size(); ++i) EXPECT_EQ(dealt[i].id, scene.cards[row.order[i]].id) << i;
    }
    {
        SCOPED_TRACE("deal of 50 cards: the spread is capped");
        clock = Layer::make();
        timeline = {clock, 0};
        BT::buildDeal(manyCardScene(50), timeline);
        // The last of the 50 starts at 0.69 and takes 0.36 s, to 1.05; with a fixed gap per card
        // the start would keep growing with the count.
        EXPECT_NEAR(begin(track("tilt", 49)), 0.69, 1e-12);
        EXPECT_NEAR(end(track("tilt", 49)), 1.05, 1e-12);
        // Neighbouring cards tilt in opposite directions by the same amount.
        EXPECT_DOUBLE_EQ(first<double>(track("tilt", 0)), -0.16);
        EXPECT_DOUBLE_EQ(first<double>(track("tilt", 1)), 0.16);
    }
    {
        SCOPED_TRACE("ripple of one card on the ball's centre pops from 0.08 to 0.44");
        clock = Layer::make();
        timeline = {clock, 0};
        // The card's open centre is the ball's centre, so there is no distance to delay it and
        // only the first 0.08 s remains.
        scene.cards = {card(Rect(140, 140, 20, 20), std::nullopt, 0.5)};
        BT::buildRipple(scene, timeline);
        EXPECT_NEAR(begin(track("pop")), 0.08, 1e-12);
        EXPECT_NEAR(end(track("pop")), 0.44, 1e-12);
    }
}

// What the clock shows when frozen at a time.
class BallPictures : public LayerTest {
protected:
    BallScene scene = threeCardScene();
    Layer::Ref clock = Layer::make();

    double buildAndFreeze(BT::Builder builder) {
        BT::Timeline timeline{clock, 0};
        builder(scene, timeline);
        // Speed 0 stops the clock's own time, so its time offset alone picks the moment shown.
        clock->setSpeed(0);
        return timeline.end;
    }
    const Layer* card(std::size_t i) const {
        // The cards' roles are the letters A, B, C in the scene's order, so index 1 looks for B.
        for (const auto& layer : clock->sublayers())
            if (roleOf(*layer, scene) == std::string(1, char('A' + i))) return layer.get();
        return nullptr;
    }
    const Layer* ofType(bool (*test)(const Layer&)) const {
        for (const auto& layer : clock->sublayers())
            if (test(*layer)) return layer.get();
        return nullptr;
    }
};

TEST_F(BallPictures, EveryStyleStartsAtTheBallAndLandsOnTheOpenGroup) {
    struct Row {
        const char* style;
        BT::Builder builder;
        bool startsOnTiles;
        bool hasTitle;
    };
    // Fade is the one style without a title; fan-out, spin-out and unwrap are those whose cards
    // start on their tiles.
    const std::vector<Row> rows = {
        {"fade", &BT::buildFade, false, false},     {"fan-out", &BT::buildFanOut, true, true},
        {"spin-out", &BT::buildSpinOut, true, true}, {"grow", &BT::buildGrow, false, true},
        {"unwrap", &BT::buildUnwrap, true, true},   {"deal", &BT::buildDeal, false, true},
        {"ripple", &BT::buildRipple, false, true},
    };
    const Point c = scene.ballRect.center();
    auto isText = [](const Layer& l) { return dynamic_cast<const TextLayer*>(&l) != nullptr; };
    auto isGlow = [](const Layer& l) { return dynamic_cast<const GradientLayer*>(&l) != nullptr; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        clock = Layer::make();
        const double end = buildAndFreeze(row.builder);
        clock->setTimeOffset(0);
        // One loop time serves both ends, since moving the time offset is what changes the
        // picture.
        const double now = loop.now();
        for (std::size_t i = 0; i < 3 && row.startsOnTiles; ++i) {
            const BallScene::Card& sceneCard = scene.cards[i];
            const LayerState shown = card(i)->presentation(now).state;
            const Rect start = sceneCard.tile.value_or(Rect(c.x - 4, c.y - 4, 8, 8));
            EXPECT_NEAR(shown.position.x, start.midX(), 1e-9) << i;
            EXPECT_NEAR(shown.position.y, start.midY(), 1e-9) << i;
            EXPECT_NEAR(shown.bounds.width(), start.width(), 1e-9) << i;
            EXPECT_NEAR(shown.bounds.height(), start.height(), 1e-9) << i;
            EXPECT_NEAR(shown.opacity, sceneCard.tile ? double(float(0.45 + 0.55 * sceneCard.depth)) : 0, 1e-9) << i;
        }
        if (row.hasTitle) {
            const LayerState title = ofType(isText)->presentation(now).state;
            EXPECT_NEAR(title.position.x, scene.ballTitle.origin.x, 1e-9);
            EXPECT_NEAR(title.position.y, scene.ballTitle.origin.y, 1e-9);
        }
        EXPECT_NEAR(ofType(isGlow)->presentation(now).state.opacity, 1, 1e-9);

        // Every track begins 0.0001 s late, so at the timeline's end the last
        // ones are that far from done: within a hundredth of a point.
        clock->setTimeOffset(end);
        constexpr double landed = 0.01;
        for (std::size_t i = 0; i < 3; ++i) {
            const LayerState shown = card(i)->presentation(now).state;
            const Rect& open = scene.cards[i].open;
            EXPECT_NEAR(shown.position.x, open.midX(), landed) << i;
            EXPECT_NEAR(shown.position.y, open.midY(), landed) << i;
            EXPECT_NEAR(shown.bounds.width(), open.width(), landed) << i;
            EXPECT_NEAR(shown.bounds.height(), open.height(), landed) << i;
            EXPECT_NEAR(shown.opacity, 1, landed) << i;
            // Unscaled and untilted: only unwrap's perspective entry may remain.
            Transform3D flat = shown.transform;
            // Only the perspective entry is cleared; the other fifteen must match the identity, so
            // a leftover scale, tilt or offset shows up.
            flat.setM34(0);
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) {
                    EXPECT_NEAR(flat.m[r][k], r == k ? 1 : 0, 1e-3) << i << " m" << r << k;
                }
        }
        EXPECT_NEAR(ofType(isGlow)->presentation(now).state.opacity, 0, landed);
        if (row.hasTitle) {
            const LayerState title = ofType(isText)->presentation(now).state;
            EXPECT_NEAR(title.position.x, scene.openTitle.origin.x, landed);
            EXPECT_NEAR(title.position.y, scene.openTitle.origin.y, landed);
        }
    }
}

}  // namespace
}  // namespace tesselwick
