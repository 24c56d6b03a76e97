/*
 * Checks, for each of the seven styles, what its builder records, when the timeline ends and how
 * the layers are stacked. The style tests work out the expected tracks from the three-card scene
 * with the style's own formulas, run the builder through the fixture and hand the table to
 * expectTracks. Shared pieces such as the title, the glow and the box's fade come from fixture
 * helpers that take only times. The last test varies the number of cards to see how the length
 * depends on it.
 */
#include <cmath>
#include <numbers>

#include "BallTransitionStylesSupport.h"

namespace tesselwick {
namespace {

using namespace testing;
using BT = BallTransition;

Size times(Size s, double k) { return {s.width * k, s.height * k}; }
// Opacity of a card while it is on the ball: 1.0 for A, about 0.56 for B and 0 for C, which has no
// tile. The detour through float matters, as the float nearest to 0.56 is off by about 2.4e-9 and
// values are compared to 1e-9.
double f(const BallScene::Card& card) { return card.tile ? double(float(0.45 + 0.55 * card.depth)) : 0.0; }
TimingFunctionRef eio() { return TimingFunction::named(TimingFunction::Name::easeInEaseOut); }

class BallStyles : public LayerTest {
protected:
    // Must stay above the fields below, which are set from it in order of declaration. A, B and C
    // refer into its cards, so the card list must not be resized or replaced.
    BallScene scene = threeCardScene();
    Point c = scene.ballRect.center();
    const BallScene::Card& A = scene.cards[0];
    const BallScene::Card& B = scene.cards[1];
    const BallScene::Card& C = scene.cards[2];
    Layer::Ref clock = Layer::make();

    double build(BT::Builder builder, const BallScene& which) {
        BT::Timeline timeline{clock, 0};
        builder(which, timeline);
        return timeline.end;
    }
    static std::string name(const BallScene::Card& card, const BallScene& scene) {
        return card.id == scene.cards[0].id ? "A" : card.id == scene.cards[1].id ? "B" : "C";
    }
    std::vector<Track> title(double t1, double t2) const {
        const double d = std::max(t2 - t1, 0.05);
        const auto& b = scene.ballTitle;
        const auto& o = scene.openTitle;
        // Scales are relative to the larger font: 10 / 14, about 0.71, on the ball and 1 when
        // open. The floor of 1 keeps the division defined when both sizes are 0. The chevron is
        // measured against a width of 10, so it goes from 0.8 to 1.
        const double s = std::max({b.fontSize, o.fontSize, 1.0});
        return {basicTrack("title", "move", "position", t1, d, b.origin, o.origin, eio()),
                basicTrack("title", "size", "transform.scale", t1, d, b.fontSize / s, o.fontSize / s, eio()),
                basicTrack("chevron", "move", "position", t1, d, b.chevron.center(), o.chevron.center(), eio()),
                basicTrack("chevron", "size", "transform.scale", t1, d, b.chevron.width() / 10,
                           o.chevron.width() / 10, eio()),
                basicTrack("chevron", "turn", "path", t1, d, LayerPath::triangle({0, 0}, {10, 5}, {0, 10}),
                           LayerPath::triangle({0, 0}, {10, 0}, {5, 10}), eio())};
    }
    static Track glow(double until) { return basicTrack("glow", "glow", "opacity", 0, until, 1.0, 0.0, eio()); }
    static Track box(double t0, double d) { return basicTrack("box", "box", "opacity", t0, d, 0.0, 1.0, eio()); }
    static void add(std::vector<Track>& to, const std::vector<Track>& more) { to.insert(to.end(), more.begin(), more.end()); }
};

TEST_F(BallStyles, FanOut) {
    // The last card starts at 0.3 and takes 0.62, and the box's fade starts at 0.72 and takes 0.2;
    // both end at 0.92.
    EXPECT_NEAR(build(&BT::buildFanOut, scene), 0.92, 1e-12);
    const auto a = TimingFunction::bezier(0.45F, 0, 0.7F, 0.45F);
    const auto b = TimingFunction::bezier(0.2F, 0.75F, 0.25F, 1);
    std::vector<Track> tracks;
    const std::vector<const BallScene::Card*> order = {&C, &A, &B};  // by reach
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& card = *order[i];
        const std::string r = name(card, scene);
        const double t = i * 0.3 / 2;
        const Rect s = card.tile.value_or(Rect(c.x - 4, c.y - 4, 8, 8));
        const Rect& o = card.open;
        // The waypoint covers 40% of the way across but only 18% of the drop from the ball's
        // centre, which bends the path. A passes (118, 182.4) between (170, 130) and (40, 330).
        const Point m{s.midX() + 0.4 * (o.midX() - s.midX()), c.y + 0.18 * (o.midY() - c.y)};
        // 0.32 of the sum is 64% of the average, so A is 32 × 25.6 at the waypoint. It then
        // overshoots to 82.8 × 62.1 before settling at 80 × 60.
        const Size mid{(s.width() + o.width()) * 0.32, (s.height() + o.height()) * 0.32};
        tracks.push_back(keyTrack(r, "move", "position", t, 0.62, {s.center(), m, o.center()}, {0, 0.42, 1}, {a, b}));
        tracks.push_back(keyTrack(r, "size", "bounds.size", t, 0.62, {s.size, mid, times(o.size, 1.035), o.size},
                                  {0, 0.42, 0.86, 1}, {a, b, eio()}));
        tracks.push_back(basicTrack(r, "show", "opacity", t, 0.248, f(card), 1.0, eio()));
    }
    tracks.push_back(glow(0.3));
    add(tracks, title(0.08, 0.84));
    tracks.push_back(box(0.72, 0.2));
    expectTracks(*clock, scene, tracks);
    // Cards are stacked by reach with the farthest on top, and the box that fades in at the end
    // covers them all.
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "C", "A", "B", "title", "chevron", "box"}));
}

TEST_F(BallStyles, SpinOut) {
    EXPECT_NEAR(build(&BT::buildSpinOut, scene), 1.13, 1e-12);
    std::vector<Track> tracks;
    const std::vector<const BallScene::Card*> order = {&C, &A, &B};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& card = *order[i];
        const std::string r = name(card, scene);
        const double t = i * 0.35 / 2;
        const Rect& o = card.open;
        const double r1 = std::hypot(o.midX() - c.x, o.midY() - c.y);
        const double th1 = std::atan2(o.midY() - c.y, o.midX() - c.x);
        // Without a tile there is no starting angle, so C begins at the ball's centre with an
        // angle 1.105 radians less than the one it ends at.
        double r0 = 0, th0 = th1 - 1.105;
        if (card.tile) {
            r0 = std::hypot(card.tile->midX() - c.x, card.tile->midY() - c.y);
            th0 = std::atan2(card.tile->midY() - c.y, card.tile->midX() - c.x);
        }
        // Brought into the range from -π to π so that the card takes the shorter way round. For B
        // the difference of about 5.02 becomes -1.26.
        double turn = th1 - th0;
        while (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
        while (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
        std::vector<LayerValue> points;
        for (int k = 0; k <= 16; ++k) {
            const double p = k / 16.0;
            // The first term eases the turn in and out; the second adds a swing of up to 0.85
            // radians that vanishes at both ends, so the path still starts and stops on the two
            // centres. At p = 0.5 the angle is half the turn plus 0.85, and the radius has covered
            // about 78% of its way.
            const double angle = th0 + turn * p * p * (3 - 2 * p) + 0.85 * std::sin(std::numbers::pi * p);
            const double radius = r0 + (r1 - r0) * (1 - std::pow(1 - p, 2.2));
            points.emplace_back(Point{c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
        }
        // First the tile's centre (the ball's for C), last the open centre.
        expectValueNear(points.front(), card.tile ? card.tile->center() : c, "first point");
        expectValueNear(points.back(), o.center(), "last point");
        // The 17 points carry neither key times nor segment curves; one curve paces the whole
        // path.
        tracks.push_back(keyTrack(r, "move", "position", t, 0.78, points, {}, {},
                                  TimingFunction::bezier(0.3F, 0.1F, 0.25F, 1)));
        const Size start = card.tile ? card.tile->size : Size{8, 8};
        tracks.push_back(keyTrack(r, "size", "bounds.size", t, 0.78,
                                  {start, times(o.size, 0.55), times(o.size, 1.035), o.size}, {0, 0.45, 0.86, 1}, {}));
        tracks.push_back(basicTrack(r, "show", "opacity", t, 0.273, f(card), 1.0, eio()));
    }
    tracks.push_back(glow(0.4));
    add(tracks, title(0.1, 1.03));
    tracks.push_back(box(0.93, 0.2));
    expectTracks(*clock, scene, tracks);
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "C", "A", "B", "title", "chevron", "box"}));
}

TEST_F(BallStyles, Grow) {
    EXPECT_NEAR(build(&BT::buildGrow, scene), 0.66, 1e-12);
    const auto out = BT::easeOut();
    const double d = 100;
    const Point oc = scene.openRect.center();
    // The box starts as the ball itself: 100 × 100 with a corner radius of 50, a circle at the
    // ball's centre. Position and corner take 0.492 s, which is 0.82 of 0.6, so they arrive just
    // when the size peaks at 1.012 times its final value.
    std::vector<Track> tracks = {
        keyTrack("box", "size", "bounds.size", 0, 0.6,
                 {Size{d, d}, times(scene.openRect.size, 1.012), scene.openRect.size}, {0, 0.82, 1}, {out, eio()}),
        basicTrack("box", "move", "position", 0, 0.492, c, oc, out),
        basicTrack("box", "corner", "cornerRadius", 0, 0.492, d / 2, 18.0, out),
        basicTrack("box", "fill", "backgroundColor", 0, 0.6, layerColor(scene.glow).withAlpha(0.32),
                   layerColor(scene.fill), eio())};
    // 220 is the open box's width, so k shrinks the open layout until that width equals the ball's
    // diameter. A starts at about (127.3, 136.4), sized 36.4 × 27.3; its tile plays no part.
    const double k = d / 220;
    const std::vector<const BallScene::Card*> order = {&C, &A, &B};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& card = *order[i];
        const std::string r = name(card, scene);
        const double t = i * 0.06 / 2;
        const Rect& o = card.open;
        const Point v{o.midX() - oc.x, o.midY() - oc.y};
        tracks.push_back(keyTrack(r, "move", "position", t, 0.6,
                                  {Point{c.x + k * v.x, c.y + k * v.y},
                                   Point{o.midX() + 0.012 * v.x, o.midY() + 0.012 * v.y}, o.center()},
                                  {0, 0.82, 1}, {out, eio()}));
        tracks.push_back(keyTrack(r, "size", "bounds.size", t, 0.6, {times(o.size, k), times(o.size, 1.012), o.size},
                                  {0, 0.82, 1}, {out, eio()}));
        tracks.push_back(basicTrack(r, "show", "opacity", t, 0.18, 0.0, 1.0, eio()));
    }
    tracks.push_back(glow(0.25));
    add(tracks, title(0.04, 0.51));
    expectTracks(*clock, scene, tracks);
    // The cards appear on the box here, so it lies below them, unlike in fan-out, spin-out and
    // unwrap.
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "box", "C", "A", "B", "title", "chevron"}));
}

TEST_F(BallStyles, Unwrap) {
    EXPECT_NEAR(build(&BT::buildUnwrap, scene), 1.11, 1e-12);
    // Serves as the radius of the sphere on which the tiles sit when their offsets from the centre
    // are turned into angles.
    const double rho = 42;
    std::vector<Track> tracks;
    const std::vector<const BallScene::Card*> order = {&C, &A, &B};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& card = *order[i];
        const std::string r = name(card, scene);
        const double t = i * 0.25 / 2;
        const Rect& o = card.open;
        Transform3D flat;
        flat.setM34(-1 / (2.4 * 80));
        Rect s(c.x - 4, c.y - 4, 8, 8);
        Transform3D start = Transform3D::rotation(0.49 * std::numbers::pi, 0, 1, 0).concat(flat);
        Point v{o.midX() - c.x, o.midY() - c.y};
        if (card.tile) {
            s = *card.tile;
            // A's tile is 20 to the right, so its yaw is asin(20 / 42), about 0.5 radians. The
            // clamp keeps asin defined for a tile farther out than rho. A depth below 0.5 mirrors
            // the angle to the far side: B's yaw becomes about 3.69, which turns its back to the
            // viewer.
            double yaw = std::asin(std::clamp((s.midX() - c.x) / rho, -1.0, 1.0));
            if (card.depth < 0.5) yaw = std::numbers::pi - yaw;
            const double pitch = std::asin(std::clamp((s.midY() - c.y) / rho, -1.0, 1.0));
            // Rotations apply before F: first about x, then about y.
            start = Transform3D::rotation(-pitch, 1, 0, 0).concat(Transform3D::rotation(yaw, 0, 1, 0)).concat(flat);
            v = {s.midX() - c.x, s.midY() - c.y};
        }
        // The floor of 1 avoids a division by zero for a tile at the very centre.
        const double len = std::max(std::hypot(v.x, v.y), 1.0);
        // Each of the three cards first flies 65.1 out from the centre, which clears the ball's
        // radius of 50. A, whose tile is up and to the right, passes about (196, 104).
        const Point mid{c.x + v.x / len * rho * 1.55, c.y + v.y / len * rho * 1.55};
        tracks.push_back(keyTrack(r, "move", "position", t, 0.86, {s.center(), mid, o.center()}, {0, 0.36, 1},
                                  {BT::easeOut(), eio()}));
        tracks.push_back(keyTrack(r, "size", "bounds.size", t, 0.86,
                                  {s.size, times(o.size, 0.5), times(o.size, 1.035), o.size}, {0, 0.36, 0.88, 1}, {}));
        // The start is listed twice, so the card holds its orientation for the first 0.3 of the
        // time and has turned flat by 0.9.
        tracks.push_back(keyTrack(r, "turn", "transform", t, 0.86, {start, start, flat}, {0, 0.3, 0.9},
                                  {TimingFunction::named(TimingFunction::Name::linear), eio()}));
        tracks.push_back(basicTrack(r, "show", "opacity", t, 0.344, f(card), 1.0, eio()));
    }
    tracks.push_back(glow(0.35));
    add(tracks, title(0.12, 1.01));
    tracks.push_back(box(0.91, 0.2));
    expectTracks(*clock, scene, tracks);
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "C", "A", "B", "title", "chevron", "box"}));
    for (const auto& layer : clock->sublayers()) {
        if (layer->animation("show")) {
            // A single-sided layer does not draw its back, so a card that faces away stays hidden
            // until it has turned round.
            EXPECT_FALSE(layer->isDoubleSided());
        }
    }
}

TEST_F(BallStyles, Deal) {
    EXPECT_NEAR(build(&BT::buildDeal, scene), 0.14 + 0.042 + 0.36, 1e-12);
    const auto out = BT::easeOut();
    std::vector<Track> tracks = {box(0, 0.2), basicTrack("box", "settle", "transform.scale", 0, 0.24, 0.97, 1.0, out),
                                 glow(0.22)};
    // Columns: A and B at x 0 (column 0), C at x 100 (column 3).
    const std::vector<const BallScene::Card*> order = {&A, &B, &C};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& card = *order[i];
        const std::string r = name(card, scene);
        const double t = 0.14 + 0.042 * i / 2;
        const Rect& o = card.open;
        // The card overshoots by 2% of its distance from the ball's centre: A swings out to (37.8,
        // 333.6) and back to (40, 330). The size is full at the same moment, as 0.2952 is 0.82 of
        // 0.36.
        tracks.push_back(keyTrack(r, "move", "position", t, 0.36,
                                  {c, Point{o.midX() + 0.02 * (o.midX() - c.x), o.midY() + 0.02 * (o.midY() - c.y)},
                                   o.center()},
                                  {0, 0.82, 1}, {out, eio()}));
        tracks.push_back(basicTrack(r, "size", "bounds.size", t, 0.2952, times(o.size, 0.4), o.size, out));
        tracks.push_back(basicTrack(r, "tilt", "transform.rotation.z", t, 0.36, i % 2 ? 0.16 : -0.16, 0.0, out));
        tracks.push_back(basicTrack(r, "show", "opacity", t, 0.08, 0.0, 1.0, eio()));
    }
    add(tracks, title(0, 0.3));
    expectTracks(*clock, scene, tracks);
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "box", "A", "B", "C", "title", "chevron"}));
}

TEST_F(BallStyles, Ripple) {
    const auto out = BT::easeOut();
    std::vector<Track> tracks = {box(0, 0.24), basicTrack("box", "settle", "transform.scale", 0, 0.28, 0.94, 1.0, out),
                                 glow(0.22)};
    auto reach = [&](const BallScene::Card& card) { return std::hypot(card.open.midX() - c.x, card.open.midY() - c.y); };
    const double farthest = reach(B);
    for (const auto* card : {&A, &B, &C}) {
        const std::string r = name(*card, scene);
        // Cards stay in place and pop up later the farther they are from the ball: C at about
        // 0.37, A at 0.42 and B, the farthest, at 0.53. B is done 0.36 s later, which is the
        // timeline's end of 0.89.
        const double t = 0.08 + 0.45 * reach(*card) / farthest;
        tracks.push_back(keyTrack(r, "pop", "transform.scale", t, 0.36, {0.6, 1.04, 1.0}, {0, 0.72, 1}, {out, eio()}));
        tracks.push_back(basicTrack(r, "show", "opacity", t, 0.18, 0.0, 1.0, eio()));
    }
    add(tracks, title(0, 0.32));
    EXPECT_NEAR(build(&BT::buildRipple, scene), 0.89, 1e-12);
    expectTracks(*clock, scene, tracks);
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "box", "A", "B", "C", "title", "chevron"}));
}

TEST_F(BallStyles, Fade) {
    EXPECT_NEAR(build(&BT::buildFade, scene), 0.2, 1e-12);
    std::vector<Track> tracks = {box(0, 0.2), glow(0.2)};
    for (const char* r : {"A", "B", "C"}) tracks.push_back(basicTrack(r, "show", "opacity", 0, 0.2, 0.0, 1.0, eio()));
    expectTracks(*clock, scene, tracks);
    // Fade is the one style whose stack has no title and no chevron.
    EXPECT_EQ(stacking(*clock, scene), (std::vector<std::string>{"glow", "box", "A", "B", "C"}));
}

TEST_F(BallStyles, TimelineEndsByCardCount) {
    struct Row {
        const char* style;
        BT::Builder builder;
        std::vector<std::pair<int, double>> ends;
    };
    // Deal's ends fit a delay of 0.014 s per card, up to 0.55 in total: 10 cards give 0.14 + 0.14
    // + 0.36 = 0.64, while 40 would need 0.56 and end at 1.05 like 50. One card has no gap to wait
    // for and ends at 0.5. Without cards the title's end remains, 0.3 for deal and 0.32 for
    // ripple. Grow keeps 0.66 even then, though its box is done at 0.6.
    const std::vector<Row> rows = {
        {"fade", &BT::buildFade, {{0, 0.2}, {1, 0.2}, {2, 0.2}, {40, 0.2}}},
        {"fan-out", &BT::buildFanOut, {{0, 0.92}, {1, 0.92}, {2, 0.92}, {40, 0.92}}},
        {"spin-out", &BT::buildSpinOut, {{0, 1.13}, {1, 1.13}, {2, 1.13}, {40, 1.13}}},
        {"grow", &BT::buildGrow, {{0, 0.66}, {1, 0.66}, {2, 0.66}, {40, 0.66}}},
        {"unwrap", &BT::buildUnwrap, {{0, 1.11}, {1, 1.11}, {2, 1.11}, {40, 1.11}}},
        {"deal", &BT::buildDeal, {{0, 0.3}, {1, 0.5}, {2, 0.14 + 0.028 + 0.36}, {10, 0.64}, {40, 1.05}, {50, 1.05}}},
        {"ripple", &BT::buildRipple, {{0, 0.32}, {1, 0.89}, {2, 0.89}, {40, 0.89}}},
    };
    for (const Row& row : rows)
        for (const auto& [n, end] : row.ends) {
            clock = Layer::make();
            EXPECT_NEAR(build(row.builder, manyCardScene(n)), end, 1e-9) << row.style << " with " << n << " cards";
        }
}

}  // namespace
}  // namespace tesselwick
