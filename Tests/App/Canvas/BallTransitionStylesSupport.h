/*
 * Supplies the transition tests with ready scenes and with a way to compare what a builder
 * recorded against a hand-written table. A test lists the expected animations as Track values made
 * by basicTrack and keyTrack; expectTracks then looks each one up among the clock's sublayers by
 * role and key and compares it field by field. The role comes from a layer's type or, for cards
 * and the box, from its resting position, so the lookup needs the scene the layers were built
 * from.
 */
#pragma once

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "Canvas/Balls/BallTransition.h"
#include "Canvas/Palette.h"
#include "CanvasLayersSupport.h"
#include "Layers/GradientLayer.h"
#include "Layers/ShapeLayer.h"
#include "Layers/TextLayer.h"

namespace tesselwick::testing {

// A 100 × 100 ball at (100, 100) and three cards opening in two columns:
// A with a front tile, B with a back tile, C without one.
inline BallScene threeCardScene() {
    BallScene scene;
    // The ball's centre is (150, 150). The open centres of A, B and C lie about 211, 282 and 180
    // away from it, so by distance the order is C, A, B. That differs from the scene's order and
    // shows whether a style sorts.
    scene.ballRect = Rect(100, 100, 100, 100);
    scene.openRect = Rect(-20, 260, 220, 200);
    scene.fill = QColor(200, 220, 240);
    scene.glow = QColor(60, 120, 250);
    scene.textColor = QColor(20, 20, 20);
    scene.chevronColor = QColor(120, 120, 120);
    scene.ballTitle = {"Trip", {110, 206}, 10, Rect(100, 208, 8, 8)};
    scene.openTitle = {"Trip", {0, 270}, 14, Rect(-12, 272, 10, 10)};
    QImage red(8, 8, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(220, 30, 30));
    // Depths 1.0 and 0.2 put A and B on opposite sides of the 0.5 limit by which the unwrap test
    // tells front from back. C has no tile, so its depth plays no part in the expected values.
    scene.cards = {
        {UUID::random(), red, Rect(0, 300, 80, 60), Rect(160, 120, 20, 20), 1.0},
        {UUID::random(), red, Rect(0, 380, 80, 60), Rect(120, 140, 16, 16), 0.2},
        {UUID::random(), red, Rect(100, 300, 80, 60), std::nullopt, 0.5},
    };
    scene.pixelsPerPoint = 2;
    return scene;
}

// n cards without tiles in a grid of 10 columns below the ball.
inline BallScene manyCardScene(int n) {
    BallScene scene = threeCardScene();
    scene.cards.clear();
    // Columns are 90 apart and rows 70, so the 80 × 60 cards do not overlap. Card 12 lands at
    // (180, 370).
    for (int i = 0; i < n; ++i)
        scene.cards.push_back({UUID::random(), QImage(), Rect((i % 10) * 90.0, 300 + (i / 10) * 70.0, 80, 60),
                               std::nullopt, 0.5});
    return scene;
}

// What a layer is in the three-card scene: its stacking role.
inline std::string roleOf(const Layer& layer, const BallScene& scene) {
    if (dynamic_cast<const GradientLayer*>(&layer)) return "glow";
    if (dynamic_cast<const TextLayer*>(&layer)) return "title";
    if (dynamic_cast<const ShapeLayer*>(&layer)) return "chevron";
    // Cards and box are told apart by exact position, which works while a builder leaves the
    // layer's own position at its open centre. The centres (40, 330), (40, 410), (140, 330) and,
    // for the box, (90, 360) must stay distinct.
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < scene.cards.size() && i < 3; ++i)
        if (layer.position() == scene.cards[i].open.center()) return names[i];
    if (layer.position() == scene.openRect.center()) return "box";
    return "?";
}

inline void expectValueNear(const LayerValue& actual, const LayerValue& expected, const std::string& what) {
    // The kinds must match first, because std::get throws on a different alternative. The
    // assertion leaves only this helper; the caller goes on. A kind added to LayerValue needs its
    // own branch below, or only its index is compared.
    ASSERT_EQ(actual.index(), expected.index()) << what;
    constexpr double e = 1e-9;
    if (auto* d = std::get_if<double>(&expected)) {
        EXPECT_NEAR(std::get<double>(actual), *d, e) << what;
    }
    if (auto* p = std::get_if<Point>(&expected)) {
        EXPECT_NEAR(std::get<Point>(actual).x, p->x, e) << what;
        EXPECT_NEAR(std::get<Point>(actual).y, p->y, e) << what;
    }
    if (auto* s = std::get_if<Size>(&expected)) {
        EXPECT_NEAR(std::get<Size>(actual).width, s->width, e) << what;
        EXPECT_NEAR(std::get<Size>(actual).height, s->height, e) << what;
    }
    if (auto* t = std::get_if<Transform3D>(&expected)) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(std::get<Transform3D>(actual).m[r][c], t->m[r][c], e) << what;
            }
    }
    if (auto* c = std::get_if<LayerColor>(&expected)) {
        expectColor(std::get<LayerColor>(actual), c->red, c->green, c->blue, c->alpha, what.c_str());
    }
    if (auto* p = std::get_if<LayerPath>(&expected)) {
        EXPECT_EQ(std::get<LayerPath>(actual), *p) << what;
    }
}

inline void expectSameCurve(const TimingFunctionRef& actual, const TimingFunctionRef& expected,
                            const std::string& what) {
    // Curves count as equal when both are null or when they agree at five points, so two
    // separately made functions with the same control points match.
    ASSERT_EQ(actual == nullptr, expected == nullptr) << what;
    if (!expected) return;
    for (double x : {0.1, 0.25, 0.5, 0.75, 0.9}) EXPECT_NEAR(actual->evaluate(x), expected->evaluate(x), 1e-9) << what;
}

// One recorded track as a style's table gives it.
struct Track {
    std::string role;
    std::string key;
    std::string keyPath;
    // Start in seconds on the clock, without the 0.0001 that expectTracks adds.
    double t0 = 0;
    double d = 0;
    std::vector<LayerValue> values;   // basic: from, to
    // Empty when the animation must carry no key times, as for spin-out's path; the sizes are
    // compared too.
    std::vector<double> keyTimes;     // keyframe only
    std::vector<TimingFunctionRef> timings;  // basic: its one curve; keyframe: per segment
    bool keyframe = false;
    TimingFunctionRef whole;          // keyframe: the one curve for the whole animation
};

inline Track basicTrack(std::string role, std::string key, std::string path, double t0, double d, LayerValue from,
                        LayerValue to, TimingFunctionRef timing) {
    return {std::move(role), std::move(key), std::move(path), t0, d, {std::move(from), std::move(to)}, {},
            {std::move(timing)}, false, nullptr};
}
inline Track keyTrack(std::string role, std::string key, std::string path, double t0, double d,
                      std::vector<LayerValue> values, std::vector<double> keyTimes,
                      std::vector<TimingFunctionRef> timings, TimingFunctionRef whole = nullptr) {
    return {std::move(role), std::move(key), std::move(path), t0, d, std::move(values), std::move(keyTimes),
            std::move(timings), true, std::move(whole)};
}

inline void expectTracks(const Layer& clock, const BallScene& scene, const std::vector<Track>& expected) {
    std::size_t recorded = 0;
    // The total is checked as well as each entry, since the lookup below would not notice an extra
    // animation.
    for (const auto& layer : clock.sublayers()) recorded += layer->animationKeys().size();
    EXPECT_EQ(recorded, expected.size());
    for (const Track& track : expected) {
        const std::string what = track.role + " " + track.key;
        const LayerAnimation* found = nullptr;
        for (const auto& layer : clock.sublayers())
            if (roleOf(*layer, scene) == track.role && layer->animation(track.key)) found = layer->animation(track.key);
        if (!found) {
            ADD_FAILURE() << "missing " << what;
            continue;
        }
        EXPECT_EQ(found->keyPath, track.keyPath) << what;
        // A track with t0 0.08 is recorded at 0.0801. Filling both ways holds the first value
        // before that and the last one afterwards, and keeping the finished animation lets the
        // clock be scrubbed back into it.
        EXPECT_NEAR(found->beginTime, track.t0 + 0.0001, 1e-12) << what;
        EXPECT_NEAR(found->duration, track.d, 1e-12) << what;
        EXPECT_EQ(found->fillMode, LayerAnimation::FillMode::both) << what;
        EXPECT_FALSE(found->isRemovedOnCompletion) << what;
        if (!track.keyframe) {
            const auto* basic = dynamic_cast<const BasicAnimation*>(found);
            if (!basic) {
                ADD_FAILURE() << what << " is not a basic animation";
                continue;
            }
            ASSERT_TRUE(basic->fromValue && basic->toValue) << what;
            expectValueNear(*basic->fromValue, track.values[0], what + " from");
            expectValueNear(*basic->toValue, track.values[1], what + " to");
            expectSameCurve(basic->timingFunction, track.timings[0], what + " timing");
            continue;
        }
        const auto* frames = dynamic_cast<const KeyframeAnimation*>(found);
        if (!frames) {
            ADD_FAILURE() << what << " is not a keyframe animation";
            continue;
        }
        ASSERT_EQ(frames->values.size(), track.values.size()) << what;
        for (std::size_t i = 0; i < track.values.size(); ++i)
            expectValueNear(frames->values[i], track.values[i], what + " value " + std::to_string(i));
        ASSERT_EQ(frames->keyTimes.size(), track.keyTimes.size()) << what;
        for (std::size_t i = 0; i < track.keyTimes.size(); ++i)
            EXPECT_NEAR(frames->keyTimes[i], track.keyTimes[i], 1e-12) << what;
        ASSERT_EQ(frames->timingFunctions.size(), track.timings.size()) << what;
        for (std::size_t i = 0; i < track.timings.size(); ++i)
            expectSameCurve(frames->timingFunctions[i], track.timings[i], what + " segment " + std::to_string(i));
        expectSameCurve(frames->timingFunction, track.whole, what + " whole");
    }
}

// Lists the roles from back to front, in the order of the clock's sublayers.
inline std::vector<std::string> stacking(const Layer& clock, const BallScene& scene) {
    std::vector<std::string> roles;
    for (const auto& layer : clock.sublayers()) roles.push_back(roleOf(*layer, scene));
    return roles;
}

}  // namespace tesselwick::testing
