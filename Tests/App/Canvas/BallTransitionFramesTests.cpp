#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "BallTransitionStylesSupport.h"
#include "Canvas/QuietTransaction.h"
#include "Layers/LayerRenderer.h"

namespace tesselwick {
namespace {

using namespace testing;
using BT = BallTransition;

constexpr double kScale = 2;
constexpr int kWidth = 600, kHeight = 500;

// Twelve cards of shaded pictures larger than they fly, eight with tiles on the ball.
BallScene twelveCardScene() {
    BallScene scene = threeCardScene();
    scene.ballRect = Rect(250, 40, 100, 100);
    scene.openRect = Rect(40, 190, 520, 290);
    scene.cards.clear();
    for (int i = 0; i < 12; ++i) {
        QImage picture(160, 120, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor::fromHsv((i * 30 + x / 4) % 360, 120 + y, 230));
        const Rect open(60 + (i % 4) * 125.0, 235 + (i / 4) * 80.0, 110, 66);
        std::optional<Rect> tile;
        if (i < 8) tile = Rect(262 + (i % 4) * 20.0, 58 + (i / 4) * 34.0, 18, 13);
        scene.cards.push_back({UUID::random(), picture, open, tile, i / 11.0});
    }
    return scene;
}

class BallTransitionFrames : public LayerTest {
protected:
    Layer::Ref root = Layer::make();
    Layer::Ref clock = Layer::make();
    const BallScene scene = twelveCardScene();

    double build(BT::Builder builder) {
        {
            QuietTransaction quiet;
            root->setFrame(Rect(0, 0, kWidth, kHeight));
            root->setBackgroundColor(LayerColor::rgb(1, 1, 1));
            root->addSublayer(clock);
        }
        BT::Timeline timeline{clock, 0};
        builder(scene, timeline);
        QuietTransaction quiet;
        clock->setSpeed(0);
        return timeline.end;
    }
    void showAt(double time) {
        QuietTransaction quiet;
        clock->setTimeOffset(time);
    }
    LayerRenderer::Stats render(QImage& image) const {
        image = QImage(kWidth * kScale, kHeight * kScale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        return LayerRenderer::render(painter, *root, loop.now());
    }
    std::vector<Layer*> fliers() const {
        std::vector<Layer*> cards;
        for (const auto& layer : clock->sublayers())
            if (!layer->contents().isNull()) cards.push_back(layer.get());
        return cards;
    }
    void rasterizeFliers(bool rasterize) {
        for (Layer* card : fliers()) card->setShouldRasterize(rasterize);
    }
};

struct Difference {
    double mean = 0;      // per channel, over the whole frame
    double farShare = 0;  // share of pixels off by more than a quarter of the range: moved edges
};

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    long far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int worst = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int c = std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff));
                d.mean += c;
                worst = std::max(worst, c);
            }
            if (worst > 64) ++far;
        }
    }
    const double pixels = double(a.width()) * a.height();
    d.mean /= 4 * pixels;
    d.farShare = double(far) / pixels;
    return d;
}

// Every style at several moments: the cards drawn from their kept images look
// as they do clipped and resampled directly, but for edges moved by up to half a
// pixel and the pictures' resampling; cards only moved and resized are all drawn
// from their images.
TEST_F(BallTransitionFrames, FramesFromKeptImagesMatchFramesPaintedDirectly) {
    struct Style {
        const char* name;
        BT::Builder builder;
        bool axisAligned;  // no card turned or tilted: every one from its image
    };
    const Style styles[] = {{"fanOut", &BT::buildFanOut, true}, {"spinOut", &BT::buildSpinOut, true},
                            {"grow", &BT::buildGrow, true},     {"ripple", &BT::buildRipple, true},
                            {"deal", &BT::buildDeal, false},    {"unwrap", &BT::buildUnwrap, false}};
    for (const Style& style : styles) {
        SCOPED_TRACE(style.name);
        root = Layer::make();
        clock = Layer::make();
        const double end = build(style.builder);
        for (double at : {0.3, 0.55, 0.8}) {
            SCOPED_TRACE(at);
            showAt(end * at);
            // Second frames: glows and large composites are kept from their second ask on.
            QImage kept, again, direct;
            render(kept);
            render(kept);
            const LayerRenderer::Stats stats = render(again);
            rasterizeFliers(false);
            render(direct);
            const LayerRenderer::Stats directStats = render(direct);
            rasterizeFliers(true);
            if (style.axisAligned) {
                int shown = 0;  // at an opacity of a 64th or more, rounded
                for (Layer* card : fliers()) shown += card->presentation(loop.now()).state.opacity * 64 >= 0.5;
                EXPECT_GE(stats.composited - directStats.composited, shown);
            }
            EXPECT_TRUE(kept == again);
            const Difference d = difference(again, direct);
            EXPECT_LT(d.mean, 1.0);
            EXPECT_LT(d.farShare, 0.005);
        }
    }
}

// Held still, a frame makes nothing after the first; as the flight plays, each
// card's image is made again for its new size, but no outline, border or
// picture part is made for any size after the first frame.
TEST_F(BallTransitionFrames, AFlightMakesItsPartsOnceAndAHeldFrameNothing) {
    const double end = build(&BT::buildSpinOut);
    const std::size_t cards = fliers().size();
    QImage image;
    showAt(end * 0.5);
    render(image);
    LayerRenderer::Stats held = render(image);
    EXPECT_EQ(held.made, 0);
    EXPECT_GE(held.composited, static_cast<int>(cards));

    // Parts are shared through the render cache across the board; a first
    // flight fills it as any earlier drawing would, whatever ran before.
    const double flight[] = {0.15, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
    for (double at : flight) {
        showAt(end * at);
        render(image);
    }
    showAt(end * 0.1);
    render(image);
    for (double at : flight) {
        SCOPED_TRACE(at);
        showAt(end * at);
        const LayerRenderer::Stats playing = render(image);
        EXPECT_LE(playing.made, static_cast<int>(cards)) << "at most one image a card, no parts";
    }
}

// A card's image goes with the transition: once it is removed and let go, no
// image made for its cards is held.
TEST_F(BallTransitionFrames, ACardsImageIsLetGoWithTheTransition) {
    auto transition = std::make_shared<BallTransition>(loop, UUID::random());
    {
        QuietTransaction quiet;
        root->setFrame(Rect(0, 0, kWidth, kHeight));
        root->addSublayer(transition->host);
        transition->host->addSublayer(transition->clock);
    }
    {
        BT::Timeline timeline{transition->clock, 0};
        BT::buildSpinOut(scene, timeline);
        transition->duration = timeline.end;
    }
    transition->scrub(0.5);
    QImage image;
    render(image);
    std::vector<std::weak_ptr<void>> images;
    for (const auto& layer : transition->clock->sublayers())
        if (!layer->contents().isNull()) images.push_back(layer->rasterMemo());
    ASSERT_EQ(images.size(), scene.cards.size());
    for (const auto& kept : images) EXPECT_FALSE(kept.expired());

    transition->remove();
    loop.advance(BT::kRemovalDelay + 0.01);
    EXPECT_EQ(transition->host->superlayer(), nullptr);
    transition.reset();
    for (const auto& kept : images) EXPECT_TRUE(kept.expired());
}

}  // namespace
}  // namespace tesselwick
