/*
 * Runs each of the seven transition builders on a nine-card scene and draws the result at a
 * quarter, half and three quarters of its length, saving 21 pictures. The builders add their
 * layers to a clock layer whose speed is then set to 0, so a picture depends on the clock's time
 * offset and not on the loop's time. The test also reads back a few pixels to see that the glow
 * and a card appear where their layers place them.
 */
#include <QDir>
#include <QPainter>

#include "BallTransitionStylesSupport.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/LayerRenderer.h"
#include "Support/Screenshots.h"

namespace tesselwick {
namespace {

using namespace testing;
using BT = BallTransition;

constexpr double kBallScale = 2;

QColor hue(int i) { return QColor::fromHsv((i * 40) % 360, 220, 230); }

// A 9-card group under its ball: six cards have tiles on the ball, at varied depths.
BallScene nineCardScene() {
    BallScene scene = threeCardScene();
    scene.ballRect = Rect(250, 40, 100, 100);
    scene.openRect = Rect(40, 190, 520, 290);
    scene.ballTitle = {"Holiday", {272, 146}, 11, Rect(260, 148, 8, 8)};
    scene.openTitle = {"Holiday", {70, 200}, 16, Rect(50, 203, 12, 12)};
    scene.cards.clear();
    for (int i = 0; i < 9; ++i) {
        QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
        picture.fill(hue(i));
        const Rect open(60 + (i % 3) * 170.0, 235 + (i / 3) * 80.0, 150, 70);
        std::optional<Rect> tile;
        // The six tiles stay inside the ball, reaching from x 262 to 338 and from y 58 to 110. The
        // strip above y 58 is left free for the glow check.
        if (i < 6) tile = Rect(262 + (i % 3) * 26.0, 58 + (i / 3) * 34.0, 24, 18);
        scene.cards.push_back({UUID::random(), picture, open, tile, i / 5.0});
    }
    return scene;
}

class BallTransitionScreenshots : public LayerTest {
protected:
    Layer::Ref root = Layer::make();
    Layer::Ref clock = Layer::make();

    double build(BT::Builder builder, const BallScene& scene) {
        {
            QuietTransaction quiet;
            root->setFrame(Rect(0, 0, 600, 500));
            root->setBackgroundColor(LayerColor::rgb(1, 1, 1));
            root->addSublayer(clock);
        }
        BT::Timeline timeline{clock, 0};
        builder(scene, timeline);
        // Stopped once the builder has run; from here the local time equals the time offset, which
        // the test sets for each picture.
        clock->setSpeed(0);
        return timeline.end;
    }
    QImage render() const {
        QImage image(600 * kBallScale, 500 * kBallScale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(kBallScale, kBallScale);
        LayerRenderer::render(painter, *root, loop.now());
        return image;
    }
    static QColor at(const QImage& image, Point p) {
        return image.pixelColor(static_cast<int>(p.x * kBallScale), static_cast<int>(p.y * kBallScale));
    }
};

TEST_F(BallTransitionScreenshots, EveryStyleScrubbedAtAQuarterHalfAndThreeQuarters) {
    const std::vector<std::pair<const char*, BT::Builder>> styles = {
        {"fade", &BT::buildFade},     {"fanOut", &BT::buildFanOut}, {"spinOut", &BT::buildSpinOut},
        {"grow", &BT::buildGrow},     {"unwrap", &BT::buildUnwrap}, {"deal", &BT::buildDeal},
        {"ripple", &BT::buildRipple}};
    const BallScene scene = nineCardScene();
    for (const auto& [name, builder] : styles) {
        SCOPED_TRACE(name);
        // New layers for each style, since the builder adds to the clock and the previous style's
        // layers would otherwise be drawn too.
        root = Layer::make();
        clock = Layer::make();
        const double end = build(builder, scene);
        for (int percent : {25, 50, 75}) {
            clock->setTimeOffset(end * percent / 100.0);
            const QImage image = render();
            keepScreenshot(image, TESSELWICK_TRANSITION_SCREENSHOTS_DIR, QString("%1-%2").arg(name).arg(percent));
            const double now = loop.now();
            if (percent == 25) {
                // Near the top of the ball, the glow tints the white board blue while it lasts.
                const Layer* glow = clock->sublayers().front().get();
                ASSERT_TRUE(dynamic_cast<const GradientLayer*>(glow));
                // White has equal blue and red, so a difference above 8 needs colour laid over it.
                // A glow that has already faded to 0.3 or less is not checked.
                if (glow->presentation(now).state.opacity > 0.3) {
                    const QColor shown = at(image, {300, 48});
                    EXPECT_GT(shown.blue() - shown.red(), 8) << shown.name().toStdString();
                }
            }
            if (percent == 50) {
                // The topmost card that shows fully has its picture at its centre.
                const Layer* top = nullptr;
                for (const auto& layer : clock->sublayers()) {
                    const LayerState state = layer->presentation(now).state;
                    // Sublayers run from back to front, so the last match is the topmost. Unwrap's
                    // cards are single-sided and do not match, which leaves top null.
                    if (!layer->contents().isNull() && state.opacity > 0.95 && layer->isDoubleSided()) top = layer.get();
                }
                if (!top) continue;
                // Each picture is one flat colour, so its corner pixel stands for all of it. At
                // opacity 0.95 over white a channel shifts by at most about 13, within the 30
                // allowed.
                const QColor expected = top->contents().pixelColor(0, 0);
                const QColor shown = at(image, top->presentation(now).state.position);
                EXPECT_NEAR(shown.red(), expected.red(), 30);
                EXPECT_NEAR(shown.green(), expected.green(), 30);
                EXPECT_NEAR(shown.blue(), expected.blue(), 30);
            }
        }
    }
}

}  // namespace
}  // namespace tesselwick
