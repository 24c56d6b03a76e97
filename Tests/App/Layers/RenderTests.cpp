/*
 * Paints layer trees into images and checks the pixels, both for how single looks are drawn and
 * for whether the renderer's shortcuts agree with plain painting. The fixture keeps a transaction
 * open with actions off while a test builds its tree; render commits it, paints at 2 pixels per
 * point and opens the next. The shortcuts are flat sublayer layouts, composites, rasterized leaves
 * and gradient images. Some of them come into use only after a picture or two, so many tests
 * render several times before they compare.
 */
#include <QDir>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <numeric>

#include "LayerTestSupport.h"
#include "Layers/BasicAnimation.h"
#include "Layers/GradientLayer.h"
#include "Layers/LayerComposite.h"
#include "Layers/LayerPainting.h"
#include "Layers/LayerRenderer.h"
#include "Layers/LayerView.h"
#include "Layers/PaintTarget.h"
#include "Layers/RenderCache.h"
#include "Layers/ShapeLayer.h"
#include "Layers/TextLayer.h"
#include "Support/Screenshots.h"

namespace tesselwick::testing {
namespace {

const LayerColor kRed = LayerColor::rgb(1, 0, 0);
const LayerColor kGreen = LayerColor::rgb(0, 1, 0);
const LayerColor kBlue = LayerColor::rgb(0, 0, 1);
const LayerColor kWhite = LayerColor::rgb(1, 1, 1);
const LayerColor kBlack = LayerColor::rgb(0, 0, 0);

// Draws itself: a filled circle, counting its draws.
class DotLayer : public Layer {
public:
    // Tells a kept backing image from a new drawing: the count stays where it is when the image is
    // reused.
    int draws = 0;
    bool drawsItself() const override { return true; }
    void draw(PaintTarget& target) override {
        ++draws;
        QPainter& painter = target.painter();
        painter.setBrush(Qt::magenta);
        painter.setPen(Qt::NoPen);
        // The circle is sized by the bounds at the time of drawing, so a kept backing image goes
        // on showing the old shape after a resize until a redraw is asked for.
        painter.drawEllipse(QRectF(0, 0, bounds().width(), bounds().height()));
    }
};

class RenderTests : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        root = Layer::make();
        // With the anchor in the corner and the position left alone, points in the root are points
        // in the picture. Its 400 × 300 at twice the size fill the 800 × 600 image.
        root->setAnchorPoint({0, 0});
        root->setBounds({0, 0, 400, 300});
    }

    // Makes a filled layer and adds it under parent, or under the fixture's root if none is given.
    // The frame is in the parent's coordinates. The layer is returned for further setters, and the
    // parent holds it too, so a caller may drop the result.
    Layer::Ref box(const Rect& frame, const LayerColor& color, Layer* parent = nullptr) {
        auto layer = Layer::make();
        layer->setFrame(frame);
        layer->setBackgroundColor(color);
        (parent ? parent : root.get())->addSublayer(layer);
        return layer;
    }

    // Renders at 2 pixels per point onto transparent pixels; `composited`
    // counts the layers drawn from kept images.
    QImage render(double time = 0, int* composited = nullptr) {
        // Closes the transaction that SetUp or the last render opened. One is opened again below
        // with actions off, since that setting goes with the transaction and later setters must
        // not start animations.
        LayerTransaction::commit();
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        const int kept = LayerRenderer::render(painter, *root, time).composited;
        if (composited) *composited = kept;
        // Ended by hand, because the image is saved and returned while the painter is still in
        // scope.
        painter.end();
        keep(image);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        return image;
    }

    // Saves the picture under the build folder, named after the test.
    static void keep(const QImage& image) {
        // There is no current test outside a running one, hence the fallback name.
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, info ? info->name() : "render");
    }

    // Takes points and reads the pixel at twice that, so it fits only pictures painted at render's
    // scale: (0.5, 10) reads pixel (1, 20).
    static QColor at(const QImage& image, double x, double y) {
        return image.pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }

    // Compares the unpremultiplied channels and lets each be off by 10, which takes in rounding
    // and a little antialiasing. Where pixels must match exactly, the tests compare whole images
    // instead.
    static void expectColor(const QImage& image, double x, double y, const QColor& expected, const char* what) {
        QColor c = at(image, x, y);
        auto near = [](int a, int b) { return std::abs(a - b) <= 10; };
        EXPECT_TRUE(near(c.red(), expected.red()) && near(c.green(), expected.green()) &&
                    near(c.blue(), expected.blue()) && near(c.alpha(), expected.alpha()))
            << what << " at (" << x << ", " << y << "): got " << c.name(QColor::HexArgb).toStdString() << ", expected "
            << expected.name(QColor::HexArgb).toStdString();
    }

    Layer::Ref root;
};

// expectColor looks at all four channels, so "nothing painted" must be black at alpha 0, which is
// how an untouched premultiplied pixel reads.
const QColor kClearPixel(0, 0, 0, 0);

TEST_F(RenderTests, LooksOfPlainLayers) {
    box({0, 0, 40, 40}, kRed);
    auto bordered = box({50, 0, 40, 40}, kWhite);
    bordered->setBorderWidth(4);
    bordered->setBorderColor(kBlue);
    auto clipped = box({100, 0, 40, 40}, LayerColor::clear());
    clipped->setMasksToBounds(true);
    clipped->setCornerRadius(15);
    // Reaches 10 points past the clip on each side, so that without the clip green would show in
    // the rounded corner.
    box({-10, -10, 60, 60}, kGreen, clipped.get());
    auto oneCorner = box({150, 0, 40, 40}, kRed);
    oneCorner->setCornerRadius(15);
    // Only the top left corner is rounded. The probes at (189, 1) and (151, 39) check that the
    // corners beside it stay square.
    oneCorner->setMaskedCorners(minXMinYCorner);
    box({200, 0, 40, 40}, kWhite)->setHidden(true);
    auto half = box({250, 0, 40, 40}, kWhite);
    half->setOpacity(0.5);
    box({10, 10, 20, 20}, kWhite, half.get())->setOpacity(0.5);

    QImage image = render();
    expectColor(image, 20, 20, Qt::red, "fill");
    expectColor(image, 51, 20, Qt::blue, "border");
    expectColor(image, 70, 20, Qt::white, "inside the border");
    expectColor(image, 120, 20, Qt::green, "clipped sublayer");
    expectColor(image, 101, 1, kClearPixel, "rounded clip corner");
    expectColor(image, 139, 20, Qt::green, "clip edge");
    expectColor(image, 151, 1, kClearPixel, "masked corner");
    expectColor(image, 189, 1, Qt::red, "unmasked top right");
    expectColor(image, 151, 39, Qt::red, "unmasked bottom left");
    expectColor(image, 220, 20, kClearPixel, "hidden");
    // Half-opaque white over nothing has alpha 0.5 × 255 ≈ 128, and its colour still reads as full
    // white once unpremultiplied.
    expectColor(image, 255, 5, QColor(255, 255, 255, 128), "opacity");
    // 0.5 below, then 0.5 × 0.5 over it: 0.5 + 0.25 × 0.5.
    expectColor(image, 270, 20, QColor(255, 255, 255, 159), "opacity multiplied down");
}

TEST_F(RenderTests, ContentsGravities) {
    // 20 × 10: red left half, blue right half.
    QImage picture(20, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) picture.setPixelColor(x, y, Qt::blue);
    struct Case {
        ContentsGravity gravity;
        double x;
        Point probe;
        QColor expected;
        const char* what;
    };
    // Fitting 20 × 10 into 40 × 40 gives 40 × 20 with 10 clear points above and below, so (70, 5)
    // is empty. Filling gives 80 × 40, of which the mask cuts 20 off each side; the halves still
    // meet in the middle, with red at the left edge and blue at the right.
    std::vector<Case> cases{
        {ContentsGravity::resize, 0, {5, 5}, Qt::red, "stretched top left"},
        {ContentsGravity::resize, 0, {35, 35}, Qt::blue, "stretched bottom right"},
        {ContentsGravity::resizeAspect, 50, {70, 5}, kClearPixel, "fitted leaves the top"},
        {ContentsGravity::resizeAspect, 50, {55, 20}, Qt::red, "fitted middle row"},
        {ContentsGravity::resizeAspectFill, 100, {101, 1}, Qt::red, "filled corner"},
        {ContentsGravity::resizeAspectFill, 100, {139, 39}, Qt::blue, "filled far corner"},
    };
    for (const auto& c : cases) {
        // The two cases of each gravity share an x, so their layers lie exactly on top of each
        // other with the same picture, and each probe is true for both.
        auto layer = box({c.x, 0, 40, 40}, LayerColor::clear());
        layer->setContents(picture);
        layer->setContentsGravity(c.gravity);
        layer->setMasksToBounds(true);
    }
    QImage image = render();
    for (const auto& c : cases) expectColor(image, c.probe.x, c.probe.y, c.expected, c.what);
}

TEST_F(RenderTests, ShadowPathTextShapesAndGradient) {
    auto shadowed = box({0, 0, 40, 40}, LayerColor::clear());
    // The layer has no fill, so the shadow must come from the path alone. With radius 0 its edge
    // is hard: 0 to 40 moved down by 10 covers 10 to 50, which leaves y = 5 clear and makes y = 45
    // black.
    shadowed->setShadowPath(LayerPath::rect({0, 0, 40, 40}));
    shadowed->setShadowOpacity(1);
    shadowed->setShadowRadius(0);
    shadowed->setShadowOffset({0, 10});
    shadowed->setShadowColor(kBlack);

    auto text = TextLayer::make();
    text->setFrame({50, 0, 100, 30});
    text->setContentsScale(2);
    text->setString("MMMM");
    text->setFontSize(20);
    text->setForegroundColor(kBlack);
    root->addSublayer(text);

    auto triangle = ShapeLayer::make();
    triangle->setFrame({160, 0, 40, 40});
    LayerPath path;
    path.moveTo({0, 0});
    path.lineTo({40, 0});
    path.lineTo({0, 40});
    path.closeSubpath();
    triangle->setPath(path);
    triangle->setFillColor(kRed);
    triangle->setStrokeColor(kBlue);
    triangle->setLineWidth(4);
    root->addSublayer(triangle);

    auto radial = GradientLayer::make();
    radial->setFrame({210, 0, 40, 40});
    radial->setType(GradientLayer::Type::radial);
    radial->setColors({kRed, kBlue});
    radial->setStartPoint({0.5, 0.5});
    radial->setEndPoint({1, 1});
    root->addSublayer(radial);

    QImage image = render();
    expectColor(image, 20, 5, kClearPixel, "shadow moved down");
    expectColor(image, 20, 45, Qt::black, "shadow below");
    // Glyph shapes depend on the font, so instead of probing one spot the test counts the pixels
    // more than half opaque within the text's frame, 50 to 150 points across and 30 down.
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 100; x < 300; ++x) dark += image.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(dark, 200) << "text";
    expectColor(image, 50 + 99, 29, kClearPixel, "past the text");
    // (170, 10) is (10, 10) in the triangle, well inside its slanted side x + y = 40, while (198,
    // 38) is far outside it. (160.5, 20) lies in the 2 points by which half the stroke reaches
    // inwards from the left edge.
    expectColor(image, 170, 10, Qt::red, "shape fill");
    expectColor(image, 198, 38, kClearPixel, "outside the shape");
    expectColor(image, 160.5, 20, Qt::blue, "shape stroke");
    expectColor(image, 230, 20, Qt::red, "gradient centre");
    // The end point lies half the box from the start on each axis, so the rim is 20 points from
    // the centre at 230. At 249.5 the colour is 19.5 / 20 of the way to blue, which leaves a red
    // of about 6, within the tolerance.
    expectColor(image, 249.5, 20, Qt::blue, "gradient rim");
}

TEST_F(RenderTests, OrderCameraTransformsAndAnimations) {
    // Added first, so by sublayer order it would lie under the red box. Its higher z must put it
    // on top where they overlap, from 20 to 40.
    box({0, 0, 40, 40}, kGreen)->setZPosition(1);
    box({20, 0, 40, 40}, kRed);

    auto world = Layer::make();
    world->setAnchorPoint({0, 0});
    world->setFrame({0, 100, 0, 0});
    // Moves first and scales after: the box at (10, 10) goes to (0, 0) and doubles to 20 × 20, so
    // it covers (0, 100) to (20, 120) in the root. (15, 115) is in it and (25, 125) is not.
    world->setSublayerTransform(Transform3D::translation(-10, -10).concat(Transform3D::scale(2, 2)));
    root->addSublayer(world);
    box({10, 10, 10, 10}, kBlue, world.get());

    auto away = box({100, 100, 40, 40}, kRed);
    // Half a turn about y shows the layer's back, which a single-sided layer does not paint. The
    // green box is turned the same way and must still be seen.
    away->setTransform(Transform3D::rotation(std::numbers::pi, 0, 1, 0));
    away->setDoubleSided(false);
    auto turned = box({150, 100, 40, 40}, kGreen);
    turned->setTransform(Transform3D::rotation(std::numbers::pi, 0, 1, 0));

    // Turned 60° about y under a perspective camera: narrower, and its near side larger.
    auto stage = box({0, 200, 100, 100}, LayerColor::clear());
    Transform3D camera;
    camera.setM34(-1.0 / 200);
    // The camera works about the stage's middle, which is also the middle of the tilted box, so
    // its centre stays at (50, 250). Turned by 60° its 40 points shrink to about 20, roughly 40 to
    // 60, and both 33 and 67 are clear.
    stage->setSublayerTransform(camera);
    auto tilted = box({30, 30, 40, 40}, kRed, stage.get());
    tilted->setTransform(Transform3D::rotation(std::numbers::pi / 3, 0, 1, 0));

    auto moving = box({200, 100, 20, 20}, kBlue);
    auto slide = BasicAnimation::make("position");
    slide->fromValue = Point{210, 110};
    slide->toValue = Point{310, 110};
    slide->duration = 1;
    // The model goes to its end value at once while the animation shows the way there. It begins
    // at the loop's time 0, so at 0.5 the centre is at 260; the model's own place, from 300 on,
    // must still be clear.
    moving->setPosition({310, 110});
    moving->addAnimation(*slide, "slide");

    QImage image = render(0.5);
    expectColor(image, 30, 20, Qt::green, "higher z on top");
    expectColor(image, 50, 20, Qt::red, "lower z beside");
    expectColor(image, 15, 115, Qt::blue, "through the camera");
    expectColor(image, 25, 125, kClearPixel, "camera scale");
    expectColor(image, 120, 120, kClearPixel, "single-sided turned away");
    expectColor(image, 170, 120, Qt::green, "double-sided turned");
    expectColor(image, 50, 250, Qt::red, "perspective centre");
    expectColor(image, 33, 250, kClearPixel, "perspective narrows the left");
    expectColor(image, 67, 250, kClearPixel, "perspective narrows the right");
    // Measures the box down two columns, 8 points to either side of its centre. Perspective makes
    // the nearer side taller, so the counts differ; without it they would be equal. Which side is
    // the nearer one is not checked.
    int leftHeight = 0, rightHeight = 0;
    for (int y = 200; y < 300; ++y) {
        leftHeight += at(image, 42, y).red() > 128;
        rightHeight += at(image, 58, y).red() > 128;
    }
    EXPECT_NE(leftHeight, rightHeight) << "one side nearer the viewer";
    expectColor(image, 260, 110, Qt::blue, "halfway");
    expectColor(image, 300, 110, kClearPixel, "not yet at the model value");
    EXPECT_EQ(render(0.5), image);  // one time, one picture
}

TEST_F(RenderTests, NonFiniteGeometryPaintsNothingAndBackingsAreCapped) {
    auto broken = box({0, 0, 40, 40}, kRed);
    // A layer whose numbers are not finite must drop out of the picture by itself, without keeping
    // the layers beside it from being painted.
    broken->setBounds({0, 0, std::nan(""), 40});
    auto infinite = box({50, 0, 40, 40}, kRed);
    Transform3D t;
    t.m[0][0] = std::numeric_limits<double>::infinity();
    infinite->setTransform(t);
    auto huge = std::make_shared<DotLayer>();
    huge->setFrame({100, 0, 40, 40});
    // 40 points at this scale would be 4e10 pixels a side, far more than an image can hold, so the
    // backing must stop at 8192 a side.
    huge->setContentsScale(1e9);
    root->addSublayer(huge);
    auto dot = std::make_shared<DotLayer>();
    dot->setFrame({150, 0, 40, 40});
    dot->setContentsScale(2);
    root->addSublayer(dot);

    QImage image = render();
    expectColor(image, 20, 20, kClearPixel, "NaN bounds");
    expectColor(image, 70, 20, kClearPixel, "infinite transform");
    EXPECT_LE(huge->backingImage().width(), 8192);
    EXPECT_LE(huge->backingImage().height(), 8192);
    expectColor(image, 170, 20, Qt::magenta, "self-drawn");
    render();
    EXPECT_EQ(dot->draws, 1);  // kept as a backing image
    dot->setBounds({0, 0, 30, 30});
    render();
    EXPECT_EQ(dot->draws, 1);  // redraws on resize only when asked to
    dot->setNeedsDisplayOnBoundsChange(true);
    dot->setBounds({0, 0, 40, 40});
    render();
    EXPECT_EQ(dot->draws, 2);
}

TEST_F(RenderTests, BlurredShadowsFadeOutFromTheirShape) {
    auto card = box({100, 100, 60, 60}, kWhite);
    card->setShadowOpacity(1);
    card->setShadowRadius(8);
    card->setShadowOffset({0, 4});
    card->setShadowColor(kBlack);
    QImage image = render();
    auto alpha = [&](double x, double y) { return at(image, x, y).alpha(); };
    // The shadow's lower edge is at 160 + 4 = 164, so the probes at 166, 172 and 190 are 2, 8 and
    // 26 points past it. The last is more than three radii away and must be entirely clear.
    EXPECT_GT(alpha(130, 166), alpha(130, 172));                // darker near the edge
    EXPECT_GT(alpha(130, 172), 0);
    EXPECT_EQ(alpha(130, 190), 0);                              // gone far away
    // Above the card the shadow begins at 100 + 4 = 104. So y = 96 is 8 points from its edge,
    // while 166 below is only 2 from it.
    EXPECT_LT(alpha(130, 96), alpha(130, 166));                 // pushed down by the offset
    expectColor(image, 130, 130, Qt::white, "the card over its shadow");
}

// Small leaves that paint several parts are drawn from one image per look and
// scale; a change to any part must show, and twins must not take it along.
TEST_F(RenderTests, SmallLayersFollowChangesToTheirSharedLook) {
    QImage redPicture(8, 8, QImage::Format_ARGB32_Premultiplied);
    redPicture.fill(Qt::red);
    QImage greenPicture(8, 8, QImage::Format_ARGB32_Premultiplied);
    greenPicture.fill(Qt::green);
    // Both twins get the same look, size and scale, so one image can serve both. When one of them
    // changes it has to leave that image behind, not alter it under the other.
    auto twin = [&](double x) {
        auto layer = box({x, 0, 20, 20}, kWhite);
        layer->setContents(redPicture);
        layer->setBorderWidth(2);
        layer->setBorderColor(kBlue);
        layer->setShadowOpacity(1);
        layer->setShadowRadius(0);
        layer->setShadowOffset({0, 4});
        layer->setShadowColor(kBlack);
        return layer;
    };
    auto changed = twin(0);
    auto kept = twin(40);
    // Translucent: the border takes the opacity over the background taking it too, as at any size.
    auto faded = box({80, 0, 20, 20}, kWhite);
    faded->setBorderWidth(2);
    faded->setBorderColor(kBlue);
    faded->setOpacity(0.5);
    QImage before = render();
    // Half blue over half white: alpha is 0.5 + 0.5 × 0.5 = 0.75 and red is 0.5 × 0.5 = 0.25.
    // Unpremultiplied, red reads 0.25 / 0.75 × 255 = 85 and blue is full. Fading the finished tile
    // as a whole would give plain blue at half alpha instead.
    expectColor(before, 80.5, 10, QColor(85, 85, 255, 192), "translucent parts over each other");
    for (double x : {0.0, 40.0}) {
        expectColor(before, x + 10, 10, Qt::red, "contents");
        expectColor(before, x + 0.5, 10, Qt::blue, "border");
        expectColor(before, x + 10, 22, Qt::black, "shadow below");
    }

    struct Change {
        const char* what;
        std::function<void()> apply;
        double x, y;
        QColor expected;
    };
    // The last case leaves the position alone, so the new 30 points spread about x = 10, from −5
    // to 25. (24.5, 10) is then in the right border, which has been green since the first case.
    const Change changes[] = {
        {"border colour", [&] { changed->setBorderColor(kGreen); }, 0.5, 10, Qt::green},
        {"contents", [&] { changed->setContents(greenPicture); }, 10, 10, Qt::green},
        {"shadow colour", [&] { changed->setShadowColor(kRed); }, 10, 22, Qt::red},
        {"bounds", [&] { changed->setBounds({0, 0, 30, 20}); }, 24.5, 10, Qt::green},
    };
    for (const auto& change : changes) {  // each on top of the ones before
        change.apply();
        QImage after = render();
        expectColor(after, change.x, change.y, change.expected, change.what);
        // The rectangle is in pixels: 80 to 120 across is the twin's 40 to 60 points, and 60 down
        // takes in its shadow, which ends at 24 points.
        EXPECT_EQ(after.copy(80, 0, 40, 60), before.copy(80, 0, 40, 60)) << "the twin kept its looks: " << change.what;
    }
}

// A still layer with many sublayers paints them from a flat layout; it must
// show what visiting the tree shows, through every kind of change below it.
TEST_F(RenderTests, FlatLayoutsPaintLikeTheTreeThroughChanges) {
    QImage picture(16, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::yellow);
    struct Board {
        Layer::Ref root = Layer::make();
        Layer::Ref world = Layer::make();
        std::vector<Layer::Ref> cards, thumbs;
        std::vector<std::shared_ptr<DotLayer>> dots;
    };
    // Both boards get the same visible layers. The one that is not plain also gets a small turned
    // box far outside the picture; its rotation keeps the world from a flat layout, so that board
    // is painted by visiting the tree and serves as the reference.
    auto makeBoard = [&](bool plain) {
        Board b;
        b.root->setAnchorPoint({0, 0});
        b.root->setBounds({0, 0, 400, 300});
        b.world->setAnchorPoint({0, 0});
        b.world->setSublayerTransform(Transform3D::translation(-20, -20).concat(Transform3D::scale(0.5, 0.5)));
        b.root->addSublayer(b.world);
        // The remainders by 2, 3 and 4 mix fills, rounded corners and translucent backdrops, so
        // the cards differ in which of these they combine.
        for (int i = 0; i < 24; ++i) {
            LayerColor look = i % 2 ? kWhite : LayerColor::clear();
            auto card = box({(i % 6) * 100.0, (i / 6) * 100.0, 80, 80}, look, b.world.get());
            card->setCornerRadius(i % 3 == 0 ? 8 : 0);
            auto backdrop = box({0, 0, 80, 80}, LayerColor::rgb(0.2, 0.2, 0.25), card.get());
            backdrop->setOpacity(i % 4 == 0 ? 0.5 : 1);
            auto thumb = box({8, 8, 40, 30}, LayerColor::clear(), card.get());  // small enough for a composite
            thumb->setContents(picture);
            thumb->setBorderWidth(2);
            thumb->setBorderColor(kBlue);
            thumb->setShadowOpacity(0.5);
            thumb->setShadowRadius(2);
            auto dot = std::make_shared<DotLayer>();
            dot->setFrame({60, 60, 16, 16});
            // A change below resizes one dot. Without this the kept backing image would go on
            // showing the old circle.
            dot->setNeedsDisplayOnBoundsChange(true);
            card->addSublayer(dot);
            b.cards.push_back(card);
            b.thumbs.push_back(thumb);
            b.dots.push_back(dot);
        }
        if (!plain) box({-500, -500, 10, 10}, kRed, b.world.get())->setTransform(Transform3D::rotation(0.3, 0, 0, 1));
        return b;
    };
    Board flat = makeBoard(true), tree = makeBoard(false);
    // Leaves transactions alone, unlike the fixture's render, because the loop below commits once
    // and then paints both boards from that one state.
    auto renderBoard = [&](const Board& b, double time) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        LayerRenderer::render(painter, *b.root, time);
        return image;
    };
    // With no end value given it runs to the model position. The boards are painted at time 0.5,
    // halfway through its one second.
    auto slide = BasicAnimation::make("position");
    slide->fromValue = Point{0, 0};
    slide->duration = 1;

    struct Change {
        const char* what;
        std::function<void(Board&)> apply;
    };
    const Change changes[] = {
        {"nothing yet", [](Board&) {}},
        {"a backdrop's colour", [](Board& b) { b.cards[3]->sublayers()[0]->setBackgroundColor(kGreen); }},
        {"a card hidden", [](Board& b) { b.cards[4]->setHidden(true); }},
        {"another hidden and shown again", [](Board& b) {
             b.cards[11]->setHidden(true);
             b.cards[11]->setHidden(false);
         }},
        {"a card shown again", [](Board& b) { b.cards[4]->setHidden(false); }},
        {"the shared images dropped", [](Board&) { RenderCache::shared().clear(); }},
        {"the camera moved", [](Board& b) { b.world->setSublayerTransform(Transform3D::scale(0.75, 0.75)); }},
        {"a card half transparent", [](Board& b) { b.cards[5]->setOpacity(0.5); }},
        {"a thumbnail moved", [](Board& b) { b.thumbs[6]->setPosition({50, 50}); }},
        {"a card raised over its neighbour", [](Board& b) {
             b.cards[7]->setZPosition(1);
             b.cards[7]->setPosition({130, 130});
         }},
        {"a card removed", [](Board& b) { b.cards[8]->removeFromSuperlayer(); }},
        {"a card added", [&](Board& b) { box({10, 10, 30, 30}, kRed, b.world.get()); }},
        {"a self-drawn layer resized", [](Board& b) { b.dots[10]->setBounds({0, 0, 8, 20}); }},
        {"a thumbnail animating", [&](Board& b) { b.thumbs[9]->addAnimation(*slide, "slide"); }},
        {"its animation removed", [](Board& b) { b.thumbs[9]->removeAllAnimations(); }},
    };
    for (const auto& change : changes) {  // each on top of the ones before
        // The second board gets the change in the same transaction, so an animation begins at the
        // same time on both and the pictures can be compared exactly.
        change.apply(flat);
        change.apply(tree);
        LayerTransaction::commit();
        // A running animation takes the flat layout away, and removing it must bring the layout
        // back. Under each other change here the layout has to stay, or the comparison below would
        // pit the tree against itself.
        EXPECT_EQ(flat.world->flatSublayers() != nullptr, !flat.thumbs[9]->hasAnimations()) << change.what;
        EXPECT_EQ(tree.world->flatSublayers(), nullptr) << change.what;
        QImage painted = renderBoard(flat, 0.5);
        EXPECT_EQ(painted, renderBoard(tree, 0.5)) << change.what;
        keep(painted);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
}

// Cards of opaque parts under a layer with many sublayers are drawn as one image
// each once their look holds; that image must look like painting the parts one
// by one, anywhere between pixels, and follow every change to them.
TEST_F(RenderTests, CardsDrawnAsOneImageLookLikeTheirPartsThroughChanges) {
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 120, 40));
    QImage otherPicture(40, 30, QImage::Format_ARGB32_Premultiplied);
    otherPicture.fill(QColor(30, 90, 200));
    struct Board {
        Layer::Ref root = Layer::make();
        Layer::Ref world = Layer::make();
        std::vector<Layer::Ref> backdrops, thumbs;
    };
    auto makeBoard = [&](bool plain) {
        Board b;
        b.root->setAnchorPoint({0, 0});
        b.root->setBounds({0, 0, 400, 300});
        b.world->setAnchorPoint({0, 0});
        b.world->setSublayerTransform(Transform3D::translation(-10, -10));
        b.root->addSublayer(b.world);
        for (int i = 0; i < 20; ++i) {
            // The card paints nothing of its own. What becomes one image is the backdrop and the
            // thumbnail it holds.
            auto card = Layer::make();
            card->setFrame({(i % 5) * 90.0, (i / 5) * 80.0, 80, 70});
            b.world->addSublayer(card);
            auto backdrop = box({0, 0, 80, 70}, LayerColor::rgb(0.17, 0.17, 0.18), card.get());
            backdrop->setCornerRadius(8);
            auto thumb = box({8, 6, 64, 48}, LayerColor::clear(), card.get());
            thumb->setContents(picture);
            thumb->setContentsGravity(ContentsGravity::resizeAspect);
            thumb->setShadowPath(LayerPath::rect({0, 0, 64, 48}));
            thumb->setShadowOpacity(0.3);
            thumb->setShadowRadius(4);
            thumb->setShadowOffset({0, 2});
            thumb->setBorderWidth(1);
            thumb->setBorderColor(LayerColor::rgb(1, 1, 1, 0.5));
            b.backdrops.push_back(backdrop);
            b.thumbs.push_back(thumb);
        }
        // Something not plainly placed keeps the other board from flat layouts.
        if (!plain) box({-500, -500, 10, 10}, kRed, b.world.get())->setTransform(Transform3D::rotation(0.3, 0, 0, 1));
        return b;
    };
    Board flat = makeBoard(true), tree = makeBoard(false);
    // Painted often enough for the parts' images and then the cards' images to be made.
    auto renderBoard = [&](const Board& b, int& composited) {
        QImage image;
        for (int frame = 0; frame < 5; ++frame) {
            image = QImage(800, 600, QImage::Format_ARGB32_Premultiplied);
            // An opaque ground keeps alpha at 255. On a faint pixel, unpremultiplying would blow
            // up a rounding step of 1 into a large difference of colour.
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.scale(2, 2);
            // Overwritten on each frame, so the caller sees the count of the last one, after the
            // images had time to be made.
            composited = LayerRenderer::render(painter, *b.root, 0).composited;
        }
        return image;
    };
    // The largest difference of one channel at one pixel. A mean would let a single misplaced edge
    // vanish among the many pixels that agree.
    auto worstDifference = [](const QImage& a, const QImage& b) {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                  std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
            }
        return worst;
    };

    struct Change {
        const char* what;
        std::function<void(Board&)> apply;
    };
    const Change changes[] = {
        {"nothing yet", [](Board&) {}},
        {"a backdrop's colour", [](Board& b) { b.backdrops[6]->setBackgroundColor(kGreen); }},
        {"a thumbnail's picture", [&](Board& b) { b.thumbs[7]->setContents(otherPicture); }},
        {"a thumbnail moved", [](Board& b) { b.thumbs[8]->setPosition({44, 40}); }},
        {"a border's colour", [](Board& b) { b.thumbs[9]->setBorderColor(kRed); }},
        {"the camera between pixels", [](Board& b) {
             b.world->setSublayerTransform(Transform3D::translation(-10.3, -9.8));
         }},
        {"the camera a little further", [](Board& b) {
             b.world->setSublayerTransform(Transform3D::translation(-10.55, -9.6));
         }},
        {"a backdrop half transparent", [](Board& b) { b.backdrops[11]->setOpacity(0.5); }},
        {"the shared images dropped", [](Board&) { RenderCache::shared().clear(); }},
    };
    for (const auto& change : changes) {  // each on top of the ones before
        change.apply(flat);
        change.apply(tree);
        LayerTransaction::commit();
        int flatComposited = 0, treeComposited = 0;
        QImage painted = renderBoard(flat, flatComposited);
        QImage direct = renderBoard(tree, treeComposited);
        ASSERT_NE(flat.world->flatSublayers(), nullptr) << change.what;
        EXPECT_EQ(tree.world->flatSublayers(), nullptr) << change.what;
        // Every card but the translucent one from one image: its parts count, with the rounded backdrops.
        EXPECT_GE(flatComposited, 2 * 19) << change.what;
        // Blending the parts into an image first and that image onto the board may round
        // differently from painting each part straight onto it, so a step of 2 is let through.
        EXPECT_LE(worstDifference(painted, direct), 2) << change.what;
        keep(painted);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
    int composited = 0;
    // Card 6 sits at (90, 80); below its thumbnail's shadow, through the last camera.
    expectColor(renderBoard(flat, composited), 90 + 40 - 10.55, 80 + 68 - 9.6, Qt::green, "the changed backdrop");
}

// Large layers paint directly at first and from a composite once their scale
// holds; both must look alike and the composite must follow changes.
TEST_F(RenderTests, LargeLayersLookTheSameFromTheirComposites) {
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    auto group = box({10, 10, 300, 120}, LayerColor::rgb(0, 0, 1, 0.3));
    group->setCornerRadius(20);
    box({20, 20, 10, 10}, kGreen, group.get());  // a layer with sublayers paints its background alone
    auto card = box({40, 150, 150, 100}, kWhite);
    card->setCornerRadius(6);
    card->setContents(picture);
    card->setBorderWidth(2);
    card->setBorderColor(kBlue);
    card->setShadowOpacity(0.5);
    card->setShadowRadius(4);
    card->setShadowOffset({0, 3});
    int first = 0, second = 0, third = 0;
    QImage direct = render(0, &first);
    QImage cached = render(0, &second);
    EXPECT_EQ(first, 0) << "made only once the scale held for a frame";
    // The two are the group's rounded background and the card. The small green box is a single
    // square fill and is painted as such.
    EXPECT_EQ(second, 2);
    int worst = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            QColor a = direct.pixelColor(x, y), b = cached.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
        }
    EXPECT_LE(worst, 2) << "the composite looks like painting directly";
    expectColor(cached, 5, 50, kClearPixel, "outside the group");
    expectColor(cached, 10.5, 10.5, kClearPixel, "the rounded corner");

    // The composites exist by now and hold blue in both places probed. One reused without regard
    // to the new look would still show it.
    group->setBackgroundColor(LayerColor::rgb(1, 0, 0, 0.3));
    card->setBorderColor(kGreen);
    QImage changed = render(0, &third);
    expectColor(changed, 150, 80, QColor(255, 0, 0, 77), "the group's new colour");
    expectColor(changed, 40.5, 200, Qt::green, "the card's new border");
    expectColor(changed, 115, 200, Qt::red, "the card's contents");
}

// A large rounded layer under way keeps drawing from its composite while its
// animation only moves it; one that changes its look or its size paints what it shows.
TEST_F(RenderTests, AnimatedLayersUseTheirCompositeOnlyWhileTheirLookHolds) {
    const LayerColor from = LayerColor::rgb(1, 0, 0, 0.3), to = LayerColor::rgb(0, 0, 1, 0.3);
    struct Case {
        const char* key;
        LayerValue fromValue;
        Point probe;      // in the shown group only
        QColor expected;  // there, halfway
        bool composited;
    };
    // In the first case the centre is halfway between 110 and the model's 210, at 160, so the
    // group spans 10 to 310. x = 12 is covered only by the moved group, as the model begins at 60.
    // In the second the two colours mix to (128, 0, 128).
    const Case cases[] = {
        {"position", Point{110, 70}, {12, 70}, QColor(0, 0, 255, 77), true},
        {"backgroundColor", from, {160, 70}, QColor(128, 0, 128, 77), false},
        // Halfway from 100 to 300 wide about its centre: 110 to 310. At its final size it would reach 410.
        {"bounds", Rect{0, 0, 100, 120}, {340, 70}, kClearPixel, false},
    };
    for (const Case& c : cases) {
        // SetUp here gives each case a new root and clock, and TearDown at the end of the loop
        // commits what is open. Without the new root the last case's group would still be in the
        // picture and in the count.
        SetUp();
        auto group = box({60, 10, 300, 120}, to);
        group->setCornerRadius(20);
        box({100, 20, 10, 10}, kGreen, group.get());  // a layer with sublayers paints its background alone
        int still = 0;
        render(0.5, &still);
        // The first picture paints the group directly. The second finds its scale unchanged and
        // uses the composite that the count below asks for.
        render(0.5, &still);
        ASSERT_EQ(still, 1) << c.key << ": the model's composite is made";
        auto animation = BasicAnimation::make(c.key);
        // The end is left out, so the animation runs to the model's value and shows the middle of
        // the two at time 0.5.
        animation->fromValue = c.fromValue;
        animation->duration = 1;
        group->addAnimation(*animation, "change");
        int first = 0, second = 0;
        render(0.5, &first);
        QImage shown = render(0.5, &second);
        // A move leaves the pixels of the group as they are, so the kept image still fits. A
        // colour or size under way differs from frame to frame from what the image was made of.
        EXPECT_EQ(second, c.composited ? 1 : 0) << c.key;
        expectColor(shown, c.probe.x, c.probe.y, c.expected, c.key);
        TearDown();
    }
}

// Small translucent tiles painted from one image per whole-pixel size look like
// their parts painted one by one, anywhere between pixels and at any opacity.
TEST_F(RenderTests, RasterizedLeavesLookLikeTheirPartsPaintedDirectly) {
    QImage picture(16, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 60, 30));
    struct Tile {
        Rect frame;
        double opacity;
        bool turned;  // not just moved and scaled: painted directly
    };
    const Tile tiles[] = {
        {{10, 10, 30, 22}, 1, false},         {{60.3, 10.7, 24.6, 18.2}, 0.45, false},
        {{110.5, 10.25, 33.3, 33.3}, 0.8, false}, {{10.9, 60.1, 12.2, 15.7}, 0.6, false},
        {{160, 60, 30, 30}, 0.7, true},
    };
    std::vector<Layer::Ref> layers;
    for (const Tile& tile : tiles) {
        auto layer = box(tile.frame, LayerColor::rgb(0.5, 0.5, 0.5, 0.25));
        layer->setContents(picture);
        layer->setContentsGravity(ContentsGravity::resizeAspectFill);
        layer->setMasksToBounds(true);
        layer->setCornerRadius(5);
        layer->setBorderWidth(2);
        layer->setBorderColor(LayerColor::rgb(1, 1, 1, 0.95));
        layer->setOpacity(tile.opacity);
        if (tile.turned) layer->setTransform(Transform3D::rotation(0.3, 0, 0, 1));
        layers.push_back(layer);
    }
    // Taken before rasterizing is switched on, so it holds the parts painted one by one and serves
    // as the reference.
    QImage direct = render();
    for (auto& layer : layers) layer->setShouldRasterize(true);
    QImage first = render();
    LayerTransaction::commit();
    QImage rasterized(800, 600, QImage::Format_ARGB32_Premultiplied);
    rasterized.fill(Qt::transparent);
    QPainter painter(&rasterized);
    painter.scale(2, 2);
    int composited = LayerRenderer::render(painter, *root, 0).composited;
    painter.end();
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    EXPECT_EQ(composited, 4) << "every tile but the turned one, from its image";
    EXPECT_EQ(first, rasterized) << "the same images again";
    for (const Tile& tile : tiles) {
        const Rect& f = tile.frame;
        // The edges may move by half a pixel; the picture matches closely.
        int worst = 0;
        double sum = 0;
        int count = 0;
        for (int y = int(f.minY() * 2) + 2; y < int(f.maxY() * 2) - 2; ++y)
            for (int x = int(f.minX() * 2) + 2; x < int(f.maxX() * 2) - 2; ++x) {
                QColor a = direct.pixelColor(x, y), b = rasterized.pixelColor(x, y);
                int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
                sum += d;
                ++count;
                // The worst difference is taken only from 8 pixels inside the tile, past the
                // border of 2 points or 4 pixels. The mean also takes in the border, where a
                // shifted edge shows, so it gets the looser limit.
                if (x > f.minX() * 2 + 8 && x < f.maxX() * 2 - 8 && y > f.minY() * 2 + 8 && y < f.maxY() * 2 - 8)
                    worst = std::max(worst, d);
            }
        EXPECT_LE(worst, 6) << "the picture of the tile at " << f.minX() << ", " << f.minY();
        EXPECT_LE(sum / count, 10) << "over the tile at " << f.minX() << ", " << f.minY();
    }
    expectColor(rasterized, 25, 21, QColor(200, 60, 30), "the opaque tile's picture");
    expectColor(rasterized, 10.2, 10.2, kClearPixel, "the rounded corner");
}

// A rasterized picture is cut from its scaled contents without a painter: it
// matches, pixel for pixel, the contents painted onto a clear image and cut by
// the outline, at every size, cropped either way, at its own size, and after the
// tiles swap sizes (no image of another size, picture or corner is handed out);
// for pictures grown, reduced by hand, and reduced from a smaller mip level.
TEST_F(RenderTests, RasterizedPicturesMatchTheirContentsPaintedAndCut) {
  for (QSize pictureSize : {QSize(16, 12), QSize(90, 70), QSize(200, 150)}) {
    SCOPED_TRACE(pictureSize.width());
    QImage picture(pictureSize, QImage::Format_ARGB32_Premultiplied), other(pictureSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pictureSize.height(); ++y)
        for (int x = 0; x < pictureSize.width(); ++x) {
            // The values change from pixel to pixel, so a picture shifted by one pixel shows. The
            // second picture is partly translucent, with alpha from 100 up, so it also tries the
            // cut on pixels that are not opaque.
            picture.setPixelColor(x, y, QColor(x * 15 % 256, y * 20 % 256, 128));
            other.setPixelColor(x, y, QColor(128, x * 15 % 256, 255 - y * 20 % 256, 100 + (x + y) % 156));
        }
    const Rect frames[] = {{10, 10, 30, 22},      {60.3, 10.7, 24.6, 18.2}, {110.5, 10.25, 12.2, 33.3},
                           {10.9, 60.1, 40.4, 9.7}, {160, 60, 8, 6},          {60.2, 60.6, 7.3, 5.1}};
    std::vector<Layer::Ref> tiles;
    int n = 0;
    for (const Rect& frame : frames) {
        auto layer = box(frame, LayerColor::clear());
        // Counting up here makes the pictures alternate and the corner radii run from 2 to 7, so
        // no two tiles share an outline.
        layer->setContents(n++ % 2 ? other : picture);
        layer->setContentsGravity(ContentsGravity::resizeAspectFill);
        layer->setMasksToBounds(true);
        layer->setCornerRadius(1 + n);  // an image left over from another tile would show in the corners
        layer->setShouldRasterize(true);
        tiles.push_back(layer);
    }
    auto expectCut = [&](const char* pass) {
        QImage rendered = render();
        for (const auto& tile : tiles) {
            Rect f = tile->frame();
            // A rasterized leaf is painted at a whole number of pixels, at least 1, with its
            // middle kept as near as that allows. The tile of 24.6 × 18.2 points is 49.2 × 36.4
            // pixels, so it becomes 49 × 36; its middle at (145.2, 39.6) puts the corner at (121,
            // 22).
            QSize size(std::max(1, int(std::lround(f.width() * 2))), std::max(1, int(std::lround(f.height() * 2))));
            QPoint at(int(std::lround(f.midX() * 2 - size.width() / 2.0)),
                      int(std::lround(f.midY() * 2 - size.height() / 2.0)));
            LayerState look = tile->modelState();
            // The expected picture is drawn at the rounded size instead of the layer's own. The
            // clip is off because the cut comes afterwards: DestinationIn keeps the picture only
            // as far as the outline covers it, as the mask does for a rasterized leaf.
            look.bounds = Rect(0, 0, size.width() / 2.0, size.height() / 2.0);
            look.masksToBounds = false;
            QImage expected(size, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            QTransform toImage(2, 0, 0, 2, 0, 0);
            LayerPainting::paintImage(painter, look, look.contents, toImage, toImage);
            QImage outline(size, QImage::Format_ARGB32_Premultiplied);
            outline.fill(Qt::transparent);
            // The unnamed painter ends with this statement, so the outline is finished before it
            // is drawn below.
            QPainter(&outline).fillPath(toImage.map(LayerPainting::outline(look)), Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, outline);
            painter.end();
            QImage got = rendered.copy(QRect(at, size));
            // All differing pixels are counted but only the first is described; the counter goes
            // up after the values were found unequal.
            int differing = 0;
            QString first;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (got.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                        first = QString("(%1, %2): %3 for %4").arg(x).arg(y).arg(got.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
            EXPECT_EQ(differing, 0)
                << first.toStdString() << " " << pass << ": the tile at " << f.minX() << ", " << f.minY() << " of " << size.width() << " x "
                << size.height() << " pixels";
        }
    };
    expectCut("first");
    // Each tile takes the size of the one three places on, going round the six: the first becomes
    // 40.4 × 9.7. Sizes already seen thus meet another picture and other corners, which an image
    // looked up by size alone would get wrong.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        tiles[i]->setBounds({0, 0, frames[(i + 3) % tiles.size()].width(), frames[(i + 3) % tiles.size()].height()});
    expectCut("sizes swapped");
    // The root is common to the three picture sizes, so the tiles must go before the next round
    // adds its own at the same places.
    for (auto& tile : tiles) tile->removeFromSuperlayer();
  }
}

// A rasterized leaf's image is copied onto a plain raster target by hand: over
// a busy backdrop, at several opacities and half-pixel places, the same pixels
// as the painter's blit (which a clip on the painter falls back to); and a
// widget painting only part of itself writes only there.
TEST_F(RenderTests, RasterizedLeavesBlitByHandAsThePainterDraws) {
    QImage noise(64, 48, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 99;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // The seed is fixed, so the noise is the same on each run. Alpha runs from 60 to 187,
            // and the colour is premultiplied by it because setPixel stores the value in this
            // format as given.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qPremultiply(qRgba(seed >> 24, (seed >> 16) & 0xff, (seed >> 8) & 0xff, 60 + (seed & 0x7f))));
        }
    auto backdrop = box({0, 0, 400, 300}, LayerColor::rgb(0.2, 0.3, 0.4, 0.6));
    backdrop->setContents(noise);
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.setPixelColor(x, y, QColor(x * 6, y * 8, 90));
    const double opacities[] = {1, 0.45, 0.8, 0.6, 0.3, 0.9};
    // Clipped by a layer's square bounds on whole pixels (copied by hand within
    // them), by bounds between pixels and by rounded ones (left to the painter).
    auto onPixels = box({6, 16, 100, 40}, LayerColor::clear()), between = box({95.25, 30.5, 130.3, 70.7}, LayerColor::clear());
    auto rounded = box({180, 60, 60, 50}, LayerColor::clear());
    rounded->setCornerRadius(14);
    for (auto& clip : {onPixels, between, rounded}) clip->setMasksToBounds(true);
    // Three tiles go into the clip on whole pixels, two into the one between pixels and the last
    // into the rounded one. Corners and sizes fall on fractions, so rounding to whole pixels is
    // tried along with the blending.
    for (int i = 0; i < 6; ++i) {
        Layer* into = i < 3 ? onPixels.get() : i < 5 ? between.get() : rounded.get();
        Rect frame{10.3 + i * 37.5, 20.6 + i * 11.2, 30 + i * 3.3, 22 + i * 2.1};
        // The frame is worked out in the root and then shifted by the clip's corner, so a tile
        // lands on the same spot of the picture whichever clip holds it.
        auto tile = box(frame.offsetBy(-into->frame().minX(), -into->frame().minY()), LayerColor::rgb(0.5, 0.5, 0.5, 0.25), into);
        tile->setContents(picture);
        tile->setContentsGravity(ContentsGravity::resizeAspectFill);
        tile->setMasksToBounds(true);
        tile->setCornerRadius(5);
        tile->setBorderWidth(2);
        tile->setBorderColor(LayerColor::rgb(1, 1, 1, 0.95));
        tile->setOpacity(opacities[i]);
        tile->setShouldRasterize(true);
    }
    auto renderOnto = [&](bool clipped) {
        LayerTransaction::commit();
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 200, 120));
        QPainter painter(&image);
        // This clip covers the whole image and cuts nothing. It is there because a painter with a
        // clip takes the other path, which makes the picture the reference for the copying by
        // hand.
        if (clipped) painter.setClipRect(QRect(0, 0, 800, 600));  // the painter's own blit
        painter.scale(2, 2);
        LayerRenderer::Stats stats = LayerRenderer::render(painter, *root, 0);
        painter.end();
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        EXPECT_GE(stats.composited, 5) << "every tile from its image";
        return image;
    };
    renderOnto(false);  // the images made
    QImage byHand = renderOnto(false);
    EXPECT_EQ(byHand, renderOnto(true));

    // A widget repainting one region, its corner at an offset into an image: nothing written outside it.
    LayerView view;
    view.resize(400, 300);
    view.rootLayer()->addSublayer(root);
    LayerTransaction::commit();
    QImage whole(400, 300, QImage::Format_ARGB32_Premultiplied);
    view.render(&whole);  // images made for what the view shows
    whole.fill(Qt::black);
    view.render(&whole);
    QImage part(420, 320, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::black);
    const QRect region(30, 25, 150, 60);
    // QWidget::render puts the region's top left corner at the target offset, so the view's (30,
    // 25) lands on pixel (20, 20) of the image.
    view.render(&part, QPoint(20, 20), QRegion(region));
    LayerTransaction::begin();
    LayerTransaction::setDisableActions(true);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            // Turns a pixel of the image back into a place in the view: (20, 20) − 20 + (30, 25)
            // is the region's corner again. A pixel outside the region must still hold the black
            // it was filled with.
            QPoint inView(x - 20 + region.left(), y - 20 + region.top());
            QRgb expected = region.contains(inView) ? whole.pixel(inView) : qRgb(0, 0, 0);
            ASSERT_EQ(part.pixel(x, y), expected) << x << ", " << y;
        }
    // The view is a local and ends here, while the fixture goes on holding this root, so the two
    // are parted first.
    root->removeFromSuperlayer();
}

// Rasterized parts are put together without a painter: at every opacity step,
// over clear, opaque and translucent pixels, the same pixels as a painter's blit.
TEST_F(RenderTests, HandBlendsMatchThePaintersAtEveryOpacityStep) {
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    // Kind 0 is clear, 1 opaque, 2 of random alpha, and 3 mixes these along diagonals, so that
    // neighbouring pixels in a row are of different sorts. Each channel is taken modulo a + 1 and
    // so never exceeds alpha, as a premultiplied pixel requires.
    auto premultiplied = [&](int alphaKind) {
        QImage image(37, 11, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                std::uint32_t a = alphaKind == 0 ? 0 : alphaKind == 1 ? 255 : (next() >> 8) % 256;
                if (alphaKind == 3) a = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : a;
                auto channel = [&] { return a == 0 ? 0u : (next() >> 8) % (a + 1); };
                std::uint32_t r = channel(), g = channel(), b = channel();
                image.setPixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
            }
        return image;
    };
    for (int step = 1; step <= LayerComposite::kOpacitySteps; ++step) {
        double opacity = double(step) / LayerComposite::kOpacitySteps;
        // A part that is clear all over is not tried, but kind 3 has clear pixels among the
        // others.
        for (int ontoKind : {0, 1, 2, 3})
            for (int partKind : {1, 2, 3}) {
                QImage onto = premultiplied(ontoKind), part = premultiplied(partKind);
                // Real copies, so both ways of blending start from the same pixels and neither
                // sees what the other wrote.
                QImage painted = onto.copy(), blended = onto.copy();
                {
                    QPainter painter(&painted);
                    painter.setOpacity(opacity);
                    painter.drawImage(QPoint(0, 0), part);
                }
                LayerComposite::blendOver(blended, part, opacity);
                EXPECT_EQ(blended, painted) << "opacity " << step << "/64, onto kind " << ontoKind << ", part kind "
                                            << partKind;
            }
    }
}

// A rasterized leaf keeps its image from frame to frame: after a change of its
// picture, border, size or opacity it looks as a new layer of that look does,
// and as close to its parts painted directly as the first image was.
TEST_F(RenderTests, RasterizedLeavesFollowChangesToTheirLook) {
    QImage red(16, 12, QImage::Format_ARGB32_Premultiplied), blue(16, 12, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(200, 60, 30));
    blue.fill(QColor(30, 60, 200));
    auto tile = [&](const Rect& frame, double opacity, const QImage& picture, const LayerColor& border) {
        auto layer = box(frame, LayerColor::rgb(0.5, 0.5, 0.5, 0.25));
        layer->setContents(picture);
        layer->setContentsGravity(ContentsGravity::resizeAspectFill);
        layer->setMasksToBounds(true);
        layer->setCornerRadius(5);
        layer->setBorderWidth(2);
        layer->setBorderColor(border);
        layer->setOpacity(opacity);
        layer->setShouldRasterize(true);
        return layer;
    };
    const LayerColor white = LayerColor::rgb(1, 1, 1, 0.95), green = LayerColor::rgb(0.1, 0.8, 0.2, 1);
    // The first tile lies on whole pixels and the other two between them, so both sorts of place
    // are followed through the changes.
    auto a = tile({10, 10, 30, 22}, 0.7, red, white);
    auto b = tile({60.3, 10.7, 24.6, 18.2}, 0.45, red, white);
    auto c = tile({110.5, 10.25, 33.3, 33.3}, 1, red, white);
    render();
    render();  // from the remembered images
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"picture", [&] { a->setContents(blue); }},
        {"border", [&] { b->setBorderColor(green); }},
        {"size", [&] { c->setBounds({0, 0, 20, 40}); }},
        {"opacity", [&] { a->setOpacity(0.5); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        QImage remembered = render();
        // The same looks as new layers, and painted directly.
        std::vector<Layer::Ref> old{a, b, c};
        std::vector<Layer::Ref> fresh;
        for (const auto& layer : old) {
            // The old layers are hidden and not removed, so they come back after the comparison
            // with whatever they keep from frame to frame. The new ones take over the frame,
            // opacity, picture and border, and must not be covered by them.
            layer->setHidden(true);
            fresh.push_back(tile(layer->frame(), layer->opacity(), layer->contents(), layer->borderColor()));
        }
        EXPECT_EQ(render(), remembered) << "as new layers of the same look";
        // The same new layers without rasterizing give the reference painted part by part.
        for (auto& layer : fresh) layer->setShouldRasterize(false);
        QImage direct = render();
        int worst = 0;
        for (const auto& layer : fresh) {
            // Taken 4 points in from each side, past the 2 points of border and the edges that may
            // shift when a tile is rounded to whole pixels.
            const Rect f = layer->frame().insetBy(4, 4);
            for (int y = int(f.minY() * 2); y < int(f.maxY() * 2); ++y)
                for (int x = int(f.minX() * 2); x < int(f.maxX() * 2); ++x) {
                    QColor p = direct.pixelColor(x, y), q = remembered.pixelColor(x, y);
                    worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                      std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
                }
        }
        EXPECT_LE(worst, 6) << "inside the tiles, against their parts painted directly";
        // Removed before the old layers show again, or the next picture would hold two of each
        // tile.
        for (auto& layer : fresh) layer->removeFromSuperlayer();
        for (auto& layer : old) layer->setHidden(false);
    }
    // The centre of the first tile, which by now has the blue picture at opacity 0.5. The colour
    // is read unpremultiplied, so the picture's (30, 60, 200) stays far bluer than red in spite of
    // the fading.
    QColor middle = at(render(), 25, 21);
    EXPECT_GT(middle.blue(), 2 * middle.red()) << "the new picture shows";
}

// A gradient shown again at the same look and size is drawn from an image; it
// must show what filling it shows, through every change of what it draws.
TEST_F(RenderTests, GradientsDrawnFromImagesFollowTheirChanges) {
    auto gradient = GradientLayer::make();
    gradient->setFrame({10, 10, 60, 40});
    gradient->setType(GradientLayer::Type::radial);
    gradient->setColors({kRed, kBlue});
    gradient->setStartPoint({0.5, 0.5});
    gradient->setEndPoint({1, 1});
    root->addSublayer(gradient);
    auto worstDifference = [](const QImage& a, const QImage& b) {  // premultiplied, as painted
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return worst;
    };
    render();
    render();  // from its image
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"colours", [&] { gradient->setColors({kGreen, kRed.withAlpha(0)}); }},
        {"locations", [&] { gradient->setLocations({0.4, 0.6}); }},
        {"start point", [&] { gradient->setStartPoint({0.2, 0.3}); }},
        {"end point", [&] { gradient->setEndPoint({0.9, 0.4}); }},
        {"kind", [&] { gradient->setType(GradientLayer::Type::axial); }},
        {"size", [&] { gradient->setBounds({0, 0, 50, 40}); }},
        {"place between pixels", [&] { gradient->setPosition({60.3, 40.2}); }},
        {"opacity", [&] { gradient->setOpacity(0.5); }},
        {"one more colour", [&] { gradient->setColors({kGreen, kRed.withAlpha(0), kBlue}); }},
        {"locations again", [&] { gradient->setLocations({0.4, 0.6, 0.8}); }},
        {"locations moved", [&] { gradient->setLocations({0.1, 0.2, 0.5}); }},
    };
    for (const Change& change : changes) {  // each on top of the ones before
        SCOPED_TRACE(change.what);
        change.apply();
        QImage filled = render();  // a look not seen before is filled
        QImage kept = render();    // the second time from its image
        EXPECT_LE(worstDifference(filled, kept), 8) << "the image against the fill";
        // With the shared images gone the next picture cannot draw from the one just used. If that
        // had been left over from an earlier look, the two would differ.
        RenderCache::shared().clear();
        EXPECT_EQ(render(), kept) << "the image kept against one made anew";
    }
    // By now the gradient spans 35.3 to 85.3 across, so x = 40 is at about 0.09 of its width,
    // before the start point at 0.2. There the first colour holds, and its green reads 255 at half
    // opacity too, being unpremultiplied.
    EXPECT_EQ(at(render(), 40, 30).green(), 255) << "the last colours show";
}

// The picture of a rasterized leaf is cut by a shared mask of its outline: a
// change of its corners cuts it anew.
TEST_F(RenderTests, RasterizedLeavesFollowTheirCorners) {
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(200, 60, 30));
    auto tile = box({10, 10, 40, 40}, LayerColor::clear());
    tile->setContents(red);
    tile->setContentsGravity(ContentsGravity::resizeAspectFill);
    tile->setMasksToBounds(true);
    tile->setCornerRadius(5);
    tile->setBorderWidth(2);
    tile->setBorderColor(kWhite);
    tile->setShouldRasterize(true);
    // Rendered twice before each probe, so what is read comes from a picture in which images kept
    // from the one before may be used.
    render();
    // The probe is 3 points in from both sides. With radius 5 it is 2.8 from the curve's centre at
    // (15, 15), so inside; with radius 12 it is 12.7 from (22, 22), so outside.
    expectColor(render(), 13, 13, QColor(200, 60, 30), "inside a small corner");
    tile->setCornerRadius(12);
    render();
    expectColor(render(), 13, 13, kClearPixel, "outside a large corner");
    // Names the other three corners, so the top left one is square again and the same pixel shows
    // the picture although the radius is still 12.
    tile->setMaskedCorners(maxXMinYCorner | minXMaxYCorner | maxXMaxYCorner);
    render();
    expectColor(render(), 13, 13, QColor(200, 60, 30), "inside a square corner");
}

// Placing a layer at once must leave it, its superlayer's paint order, the flat
// layout above and its drawability as the four setters one by one do.
TEST_F(RenderTests, PlacingAtOnceMatchesTheSettersThroughChanges) {
    QImage picture(16, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 160, 90));
    struct Ball {
        Layer::Ref root = Layer::make();
        Layer::Ref holder = Layer::make();
        std::vector<Layer::Ref> tiles;
    };
    auto makeBall = [&] {
        Ball b;
        b.root->setAnchorPoint({0, 0});
        b.root->setBounds({0, 0, 400, 300});
        b.root->addSublayer(b.holder);
        b.holder->setFrame({20, 20, 360, 260});
        for (int i = 0; i < 20; ++i) {  // enough sublayers for a flat layout
            auto tile = box({(i % 5) * 70.0, (i / 5) * 60.0, 40, 30}, LayerColor::rgb(0.5, 0.5, 0.5, 0.25),
                            b.holder.get());
            tile->setContents(picture);
            tile->setMasksToBounds(true);
            tile->setCornerRadius(5);
            tile->setBorderWidth(2);
            tile->setBorderColor(kWhite);
            tile->setShouldRasterize(true);
            b.tiles.push_back(tile);
        }
        return b;
    };
    Ball atOnce = makeBall(), oneByOne = makeBall();
    // Gives the same placing to both boards, in one call on the first and through the four setters
    // on the second. The second board is the reference for what the single call must leave behind.
    auto place = [&](int i, const Layer::Placing& p) {
        atOnce.tiles[static_cast<size_t>(i)]->setPlacing(p);
        Layer& tile = *oneByOne.tiles[static_cast<size_t>(i)];
        tile.setBounds(p.bounds);
        tile.setPosition(p.position);
        tile.setZPosition(p.zPosition);
        tile.setOpacity(p.opacity);
    };
    const double nan = std::nan("");
    Transform3D infinite;
    infinite.m[0][0] = std::numeric_limits<double>::infinity();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing yet", [] {}},
        {"moved, resized, raised and faded", [&] { place(3, {{0, 0, 50, 40}, {100, 60}, 5, 0.6}); }},
        {"the same placing again", [&] { place(3, {{0, 0, 50, 40}, {100, 60}, 5, 0.6}); }},
        {"only lowered under its neighbours", [&] { place(3, {{0, 0, 50, 40}, {100, 60}, -2, 0.6}); }},
        {"NaN bounds", [&] { place(6, {{0, 0, nan, 30}, {60, 60}, 0, 1}); }},
        {"finite again", [&] { place(6, {{0, 0, 40, 30}, {60, 70}, 0, 1}); }},
        {"NaN position", [&] { place(7, {{0, 0, 40, 30}, {nan, 70}, 0, 1}); }},
        {"NaN opacity", [&] { place(8, {{0, 0, 40, 30}, {200, 70}, 0, nan}); }},
        {"both finite again", [&] {
             place(7, {{0, 0, 40, 30}, {120, 200}, 1, 1});
             place(8, {{0, 0, 40, 30}, {200, 70}, 0, 0.8});
         }},
        {"an infinite transform, then finite placing", [&] {
             // The placing that follows is finite in itself but must not make the tile drawable
             // again, because the transform is still infinite.
             atOnce.tiles[9]->setTransform(infinite);
             oneByOne.tiles[9]->setTransform(infinite);
             place(9, {{0, 0, 30, 30}, {250, 150}, 3, 1});
         }},
        {"the transform mended", [&] {
             atOnce.tiles[9]->setTransform(Transform3D());
             oneByOne.tiles[9]->setTransform(Transform3D());
             place(9, {{0, 0, 30, 32}, {250, 150}, 3, 1});
         }},
        {"every tile turned a step", [&] {
             // Multiplying by 37 and taking the remainder by 11 scatters the depths over −5 to 5.
             // Twenty tiles on eleven depths must share some, so the order of ties is tried as
             // well.
             for (int i = 0; i < 20; ++i)
                 place(i, {{0, 0, 30.0 + i, 24.0 + i % 4}, {30 + i * 15.0, 40 + (i % 7) * 30.0}, (i * 37) % 11 - 5.0,
                           0.45 + 0.025 * i});
         }},
        // A layer keeps the part of its paint key that placing leaves alone: looks
        // changed between placings must reach it.
        {"a new picture, then placed", [&] {
             QImage other(16, 12, QImage::Format_ARGB32_Premultiplied);
             other.fill(QColor(200, 40, 120));
             atOnce.tiles[3]->setContents(other);
             oneByOne.tiles[3]->setContents(other);
             place(3, {{0, 0, 52, 40}, {110, 60}, 6, 0.9});
         }},
        {"rounder corners and a red border, then placed", [&] {
             for (Ball* b : {&atOnce, &oneByOne}) {
                 b->tiles[4]->setCornerRadius(14);
                 b->tiles[4]->setBorderColor(LayerColor::rgb(1, 0, 0));
             }
             place(4, {{0, 0, 48, 44}, {170, 110}, 7, 1});
         }},
        {"the picture set by key path, then placed", [&] {
             QImage blue(16, 12, QImage::Format_ARGB32_Premultiplied);
             blue.fill(QColor(30, 60, 220));
             // The key path is a second way to set the contents. The part of the paint key that a
             // placing keeps has to notice it just as it notices setContents.
             atOnce.tiles[5]->setValue("contents", blue);
             oneByOne.tiles[5]->setValue("contents", blue);
             place(5, {{0, 0, 44, 36}, {240, 200}, 8, 1});
         }},
    };
    for (const auto& change : changes) {  // each on top of the ones before
        change.apply();
        LayerTransaction::commit();
        // Layers that are not drawable keep a layout from being flat.
        EXPECT_EQ(atOnce.holder->flatSublayers() != nullptr, oneByOne.holder->flatSublayers() != nullptr)
            << change.what;
        // Compares the pointers, which picks out the first step. It makes sure that the agreement
        // checked above does not start out as two layouts that are both null.
        if (change.what == changes[0].what) {
            EXPECT_NE(atOnce.holder->flatSublayers(), nullptr);
        }
        for (size_t i = 0; i < atOnce.tiles.size(); ++i) {
            const LayerState &a = atOnce.tiles[i]->modelState(), &b = oneByOne.tiles[i]->modelState();
            // The two states must agree, and each layer's kept key must equal the one worked out
            // from its state now. A placing that changed the state without renewing the kept key
            // would pass the first check and fail the next.
            EXPECT_EQ(a.ownPaintKey(), b.ownPaintKey()) << change.what << ", tile " << i;
            EXPECT_EQ(atOnce.tiles[i]->ownPaint().key, a.ownPaintKey()) << change.what << ", tile " << i;
            EXPECT_EQ(oneByOne.tiles[i]->ownPaint().key, b.ownPaintKey()) << change.what << ", tile " << i;
            // Compared bit for bit, which tells 0.0 from −0.0 where == would call them equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.zPosition), std::bit_cast<std::uint64_t>(b.zPosition))
                << change.what << ", tile " << i;
            // The layer's own answer must match the one worked out from its state, both after a
            // number stops being finite and after it is mended.
            EXPECT_EQ(atOnce.tiles[i]->isModelDrawable(), a.isDrawable()) << change.what << ", tile " << i;
            EXPECT_EQ(oneByOne.tiles[i]->isModelDrawable(), b.isDrawable()) << change.what << ", tile " << i;
            EXPECT_EQ(atOnce.tiles[i]->paintExtent().has_value(), oneByOne.tiles[i]->paintExtent().has_value());
        }
        // The boards hold different layer objects, so paint order is turned into tile numbers
        // before it is compared. A layer not among the tiles would give the number past the last
        // one.
        auto order = [](const Ball& b) {
            std::vector<long> indices;
            for (const Layer* l : b.holder->paintOrder())
                indices.push_back(std::find_if(b.tiles.begin(), b.tiles.end(),
                                               [&](const Layer::Ref& t) { return t.get() == l; }) -
                                  b.tiles.begin());
            return indices;
        };
        EXPECT_EQ(order(atOnce), order(oneByOne)) << change.what;
        std::vector<long> byDepth(atOnce.tiles.size());  // ties keep the sublayers' order
        std::iota(byDepth.begin(), byDepth.end(), 0);
        // Depth alone is compared and the sort is stable, so equal depths stay in sublayer order.
        // The comparison needs real numbers: the NaN values in the changes above go to bounds,
        // position and opacity, not to a depth.
        std::stable_sort(byDepth.begin(), byDepth.end(), [&](long x, long y) {
            return atOnce.tiles[static_cast<size_t>(x)]->zPosition() < atOnce.tiles[static_cast<size_t>(y)]->zPosition();
        });
        EXPECT_EQ(order(atOnce), byDepth) << change.what;
        auto paint = [](const Ball& b) {
            QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.scale(2, 2);
            LayerRenderer::render(painter, *b.root, 0);
            return image;
        };
        // Twice: a composite is made on its second ask, which the first board would otherwise take alone.
        paint(atOnce);
        paint(oneByOne);
        QImage painted = paint(atOnce);
        EXPECT_EQ(painted, paint(oneByOne)) << change.what;
        keep(painted);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
}

// A spinning ball's tiles are placed anew every frame, and the flat layout above
// them is laid out again over its old items, keeping what placing leaves alone.
// Through placings mixed with other changes it must hold what the layout of a
// board made afresh holds, item for item, and paint the same.
TEST_F(RenderTests, FlatLayoutsOfSpinningTilesMatchFreshOnesThroughChanges) {
    // Describes one tile in plain values, so that a board can be built from nothing at any step.
    // The changes below alter this description and the live layers together; the board built from
    // the description is what the live one must equal.
    struct Tile {
        int id;
        Layer::Placing place;
        LayerColor background = LayerColor::rgb(0.5, 0.5, 0.5, 0.25);
        double corner = 5, border = 2, shadow = 0;
        bool hidden = false;
        // An index into pictures; a negative one stands for no picture.
        int picture = 0;
    };
    constexpr int kBalls = 18, kTiles = 20;  // enough items for the world's flat layout
    std::vector<QImage> pictures;
    for (QColor colour : {QColor(40, 160, 90), QColor(200, 40, 120), QColor(30, 60, 220)}) {
        QImage picture(16, 12, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        pictures.push_back(picture);
    }
    // Sets all of a tile's looks but not its placing. It serves new tiles and live ones alike, so
    // a restyle also writes the values that did not change, and these must do no harm to what the
    // layout keeps.
    auto dress = [&](Layer& layer, const Tile& t) {
        layer.setBackgroundColor(t.background);
        layer.setContents(t.picture < 0 ? QImage() : pictures[static_cast<size_t>(t.picture)]);
        layer.setMasksToBounds(true);
        layer.setCornerRadius(t.corner);
        layer.setBorderWidth(t.border);
        layer.setBorderColor(kWhite);
        layer.setShadowOpacity(t.shadow);
        layer.setShadowRadius(1);
        layer.setHidden(t.hidden);
        layer.setShouldRasterize(true);
    };
    using Plan = std::vector<std::vector<Tile>>;  // each ball's tiles in sublayer order
    struct Board {
        Layer::Ref root = Layer::make(), world = Layer::make();
        std::vector<Layer::Ref> balls;
        std::vector<std::vector<Layer::Ref>> tiles;
        std::map<const Layer*, std::string> names;  // the same name for the same layer on both boards
    };
    // Builds new layers for a whole plan, with the tiles in the plan's order. A tile sits in a
    // ball, the ball in an item and the item in the world, so the world's flat layout has to
    // gather offsets through two layers between.
    auto build = [&](const Plan& plan) {
        Board b;
        b.root->setAnchorPoint({0, 0});
        b.root->setBounds({0, 0, 400, 300});
        b.root->addSublayer(b.world);
        b.world->setFrame({0, 0, 400, 300});
        for (int g = 0; g < kBalls; ++g) {
            auto item = box({(g % 6) * 64.0, (g / 6) * 96.0, 62, 94}, LayerColor::rgb(0.1, 0.3, 0.4), b.world.get());
            auto ball = Layer::make();
            ball->setFrame({1, 20, 60, 60});
            item->addSublayer(ball);
            b.names[item.get()] = "item " + std::to_string(g);
            b.balls.push_back(ball);
            b.tiles.emplace_back();
            for (const Tile& t : plan[static_cast<size_t>(g)]) {
                auto tile = Layer::make();
                dress(*tile, t);
                tile->setPlacing(t.place);
                ball->addSublayer(tile);
                b.names[tile.get()] = "tile " + std::to_string(t.id);
                b.tiles.back().push_back(tile);
            }
        }
        return b;
    };
    // Where tile i of n on ball g stands at an angle. Across, it follows the sine; its height
    // stays fixed at 5 + 2.5 i. The cosine gives a depth from 0 at the back to 1 in front, which
    // sets size, z and opacity: 16.8 × 14 at z 100 and opacity 1 in front, 9.6 × 8 at z 0 and 0.45
    // at the back.
    auto spun = [](int g, int i, int n, double angle) {
        double turn = angle + 2 * std::numbers::pi * i / n + g * 0.1;
        double depth = (1 + std::cos(turn)) / 2, side = 8 + 6 * depth;
        return Layer::Placing{{0, 0, side * 1.2, side}, {30 + 20 * std::sin(turn), 5 + i * 2.5}, depth * 100,
                              0.45 + 0.55 * depth};
    };
    Plan plan(kBalls);
    for (int g = 0; g < kBalls; ++g)
        for (int i = 0; i < kTiles; ++i)
            plan[static_cast<size_t>(g)].push_back({g * kTiles + i, spun(g, i, kTiles, 0)});
    Board live = build(plan);
    auto tileAt = [&](int g, int i) -> Tile& { return plan[static_cast<size_t>(g)][static_cast<size_t>(i)]; };
    // Changes the plan and the live layer together. Changing just one of them would show up as a
    // difference between the boards that no layout caused.
    auto place = [&](int g, int i, const Layer::Placing& p) {
        tileAt(g, i).place = p;
        live.tiles[static_cast<size_t>(g)][static_cast<size_t>(i)]->setPlacing(p);
    };
    auto turn = [&](double angle) {
        for (int g = 0; g < kBalls; ++g) {
            // Taken from the plan and not from kTiles, because the moves below leave some balls
            // with more tiles and some with fewer.
            int n = static_cast<int>(plan[static_cast<size_t>(g)].size());
            for (int i = 0; i < n; ++i) place(g, i, spun(g, i, n, angle));
        }
    };
    auto restyle = [&](int g, int i, const std::function<void(Tile&)>& change) {
        change(tileAt(g, i));
        dress(*live.tiles[static_cast<size_t>(g)][static_cast<size_t>(i)], tileAt(g, i));
    };
    // Moves tile i of one ball to place at in another, or takes it out for good if to is negative.
    // The tile and its layer are copied before the erase, which would otherwise leave nothing to
    // insert. The live layer needs no removal first, since inserting it elsewhere takes it from
    // its old parent.
    auto move = [&](int from, int i, int to, int at) {
        auto& fromPlan = plan[static_cast<size_t>(from)];
        auto& fromLive = live.tiles[static_cast<size_t>(from)];
        Tile t = fromPlan[static_cast<size_t>(i)];
        Layer::Ref layer = fromLive[static_cast<size_t>(i)];
        fromPlan.erase(fromPlan.begin() + i);
        fromLive.erase(fromLive.begin() + i);
        if (to < 0) {
            layer->removeFromSuperlayer();
            return;
        }
        plan[static_cast<size_t>(to)].insert(plan[static_cast<size_t>(to)].begin() + at, t);
        live.tiles[static_cast<size_t>(to)].insert(live.tiles[static_cast<size_t>(to)].begin() + at, layer);
        live.balls[static_cast<size_t>(to)]->insertSublayer(layer, static_cast<size_t>(at));
    };
    const double nan = std::nan("");
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"as made", [] {}},
        {"turned a step", [&] { turn(0.3); }},
        {"turned again", [&] { turn(0.9); }},
        {"placed, then a new picture", [&] {
             turn(1.2);
             restyle(2, 3, [](Tile& t) { t.picture = 1; });
         }},
        {"a new background, then placed", [&] {
             restyle(4, 0, [](Tile& t) { t.background = kRed; });
             turn(1.5);
         }},
        {"no picture, no border, square corners (a background alone), then placed", [&] {
             restyle(5, 1, [](Tile& t) {
                 t.picture = -1;
                 t.corner = 0;
                 t.border = 0;
             });
             turn(1.8);
         }},
        {"its border back, then placed", [&] {
             restyle(5, 1, [](Tile& t) { t.border = 2; });
             turn(1.9);
         }},
        {"a shadow, then placed", [&] {
             restyle(6, 2, [](Tile& t) { t.shadow = 0.5; });
             turn(2.1);
         }},
        {"placed again with its shadow", [&] { turn(2.4); }},
        {"a tile hidden while turning", [&] {
             restyle(7, 4, [](Tile& t) { t.hidden = true; });
             turn(2.7);
         }},
        {"shown again while turning", [&] {
             restyle(7, 4, [](Tile& t) { t.hidden = false; });
             turn(3.0);
         }},
        {"a tile faded out", [&] { place(8, 5, {{0, 0, 12, 10}, {30, 30}, 50, 0}); }},
        {"faded in again", [&] { place(8, 5, {{0, 0, 12, 10}, {30, 30}, 50, 0.7}); }},
        {"three tiles at one depth", [&] {
             // At one depth the three must keep their sublayer order 2, 9, 14. The next step puts
             // 2 at 60 and 14 at 20 with 9 still at 40, which turns their order round.
             for (int i : {2, 9, 14}) place(9, i, {{0, 0, 14, 12}, {20.0 + i, 30}, 40, 0.8});
         }},
        {"their depths swapped around", [&] {
             place(9, 2, {{0, 0, 14, 12}, {22, 30}, 60, 0.8});
             place(9, 14, {{0, 0, 14, 12}, {34, 30}, 20, 0.8});
         }},
        {"a depth that is not a number", [&] { place(10, 6, {{0, 0, 14, 12}, {25, 25}, nan, 0.9}); }},
        {"the depth a number again", [&] { place(10, 6, {{0, 0, 14, 12}, {25, 25}, 30, 0.9}); }},
        {"a tile moved to another ball", [&] { move(11, 7, 12, 3); }},
        {"a tile removed", [&] { move(13, 0, -1, 0); }},
        {"a tile traded for one of another ball", [&] {  // as many tiles, not the same ones
             // Ball 14 loses one tile and gains another, so it still has 20. A layout that went by
             // the count alone would keep the items of a layer that has left.
             move(14, 5, 16, 0);
             move(15, 8, 14, 5);
         }},
        {"turned after all that", [&] { turn(3.3); }},
        {"and once more", [&] { turn(3.6); }},
    };
    auto paint = [](const Board& b) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        LayerRenderer::render(painter, *b.root, 0);
        return image;
    };
    paint(live);  // the layout to be kept
    for (const auto& change : changes) {  // each on top of the ones before
        change.apply();
        Board fresh = build(plan);  // with actions off, as the live board
        LayerTransaction::commit();
        // The live layout has been through all the steps so far, while the other comes from layers
        // that know only the present plan. Both are read before this step's paints.
        const FlatSublayers* kept = live.world->flatSublayers();
        const FlatSublayers* made = fresh.world->flatSublayers();
        ASSERT_NE(made, nullptr) << change.what;
        ASSERT_NE(kept, nullptr) << change.what;
        ASSERT_EQ(kept->items.size(), made->items.size()) << change.what;
        for (size_t n = 0; n < kept->items.size(); ++n) {
            const FlatSublayers::Item &k = kept->items[n], &m = made->items[n];
            std::string where = std::string(change.what) + ", item " + std::to_string(n);
            // The boards hold different layer objects, so items are matched by the names given
            // when the boards were built.
            EXPECT_EQ(live.names[k.layer], fresh.names[m.layer]) << where;
            EXPECT_EQ(k.dx, m.dx) << where;
            EXPECT_EQ(k.dy, m.dy) << where;
            EXPECT_EQ(k.opacity, m.opacity) << where;
            EXPECT_EQ(k.rect, m.rect) << where;
            EXPECT_EQ(k.origin, m.origin) << where;
            EXPECT_EQ(k.key, m.key) << where;
            // Also checked against the key worked out from the layer's state now, so that a
            // mistake common to both layouts would still be found.
            EXPECT_EQ(k.key, k.layer->modelState().ownPaintKey()) << where;
            EXPECT_EQ(k.color, m.color) << where;
            EXPECT_EQ(k.cornerRadius, m.cornerRadius) << where;
            EXPECT_EQ(k.kind, m.kind) << where;
        }
        // Groups cover ranges of the items and carry an extent. One that is out of date could
        // leave out items that have moved into view, even with the items themselves right.
        ASSERT_EQ(kept->groups.size(), made->groups.size()) << change.what;
        for (size_t g = 0; g < kept->groups.size(); ++g) {
            const FlatSublayers::Group &k = kept->groups[g], &m = made->groups[g];
            std::string where = std::string(change.what) + ", group " + std::to_string(g);
            EXPECT_EQ(k.extent, m.extent) << where;
            EXPECT_EQ(k.begin, m.begin) << where;
            EXPECT_EQ(k.end, m.end) << where;
            EXPECT_EQ(k.layers, m.layers) << where;
            EXPECT_EQ(k.composable, m.composable) << where;
        }
        // Twice: a composite is made on its second ask, which the first board would otherwise take alone.
        paint(live);
        paint(fresh);
        QImage painted = paint(live);
        EXPECT_EQ(painted, paint(fresh)) << change.what;
        keep(painted);
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
}

// An image within a pixel of its drawn size, however large, is drawn as it is, not resampled.
TEST_F(RenderTests, ImagesAtTheirOwnSizeAreDrawnAsTheyAre) {
    QImage stripes(1500, 10, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y) stripes.setPixelColor(x, y, x % 2 ? Qt::white : Qt::black);
    auto layer = Layer::make();
    // 750.3 × 5.2 points are 1500.6 × 10.4 pixels, each within one of the image's 1500 × 10.
    // Resampling to that size would mix neighbouring stripes into grey, which the exact comparison
    // below would not accept.
    layer->setFrame({0, 10, 750.3, 5.2});
    layer->setContents(stripes);
    root->addSublayer(layer);
    QImage image = render();
    for (int x : {100, 101, 700, 701})
        EXPECT_EQ(image.pixelColor(x, 25), x % 2 ? QColor(Qt::white) : QColor(Qt::black)) << "column " << x;
}

TEST_F(RenderTests, OffScreenSubtreesAreSkippedWithOneTest) {
    for (int i = 0; i < 10; ++i) {
        auto card = box({1000.0 + i * 50, 0, 40, 40}, kRed);
        // The inner box lies within its card, so the card's extent covers both. One test against
        // it drops the pair, which is why 20 layers off the picture count as 10 culled.
        box({5, 5, 10, 10}, kBlue, card.get());
    }
    box({0, 0, 10, 10}, kRed);
    LayerTransaction::commit();
    // Left unfilled, as only the renderer's counts are read and not the pixels.
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.scale(2, 2);
    auto stats = LayerRenderer::render(painter, *root, 0);
    EXPECT_EQ(stats.culled, 10);
    EXPECT_EQ(stats.painted, 2);
    LayerTransaction::begin();
}

// A large flat layout seen in part paints from the groups near the view: cards
// moved into or out of view, and a camera moved far away, are followed.
TEST_F(RenderTests, FlatLayoutsSeenInPartFollowWhatMovesIntoView) {
    auto world = Layer::make();
    world->setAnchorPoint({0, 0});
    world->setBounds({0, 0, 400, 300});
    root->addSublayer(world);
    std::vector<Layer::Ref> cards;
    // A grid of 20 × 20 cards, 100 points apart, with the last at (1900, 1900). Only 4 × 3 of the
    // 400 begin inside the picture's 400 × 300 points.
    for (int i = 0; i < 400; ++i) cards.push_back(box({(i % 20) * 100.0, (i / 20) * 100.0, 40, 40}, kRed, world.get()));
    QImage before = render();
    expectColor(before, 20, 20, Qt::red, "a card in view");
    expectColor(before, 60, 20, kClearPixel, "between cards");
    // The position is the card's middle, so it now covers 60 to 100 across, in the gap that was
    // clear in the first picture.
    cards[399]->setPosition({80, 20});     // from the far corner into view
    cards[0]->setPosition({-500, -500});  // out of view
    QImage after = render();
    expectColor(after, 70, 20, Qt::red, "moved into view");
    expectColor(after, 20, 20, kClearPixel, "moved out of view");
    expectColor(after, 120, 120, Qt::red, "a card that stayed");
    // Brings the card at (1800, 1800) to the origin. The last card would now be at (100, 100) had
    // it not been moved, so (120, 120) must be clear.
    world->setSublayerTransform(Transform3D::translation(-1800, -1800));
    QImage far = render();
    expectColor(far, 20, 20, Qt::red, "a card of the far corner");
    expectColor(far, 120, 120, kClearPixel, "where the moved card was");
}

// A bordered, rounded card turned in perspective keeps its picture: the
// border's ring is only the rim, never a veil over the middle.
TEST_F(RenderTests, ARoundedBorderTurnedInPerspectiveStaysARing) {
    for (double angle : {0.0, 0.5, -0.9}) {
        // A root of its own in place of the fixture's, so each angle starts from an empty tree. It
        // is painted without scaling, at one pixel per point, and read with pixelColor directly.
        auto root = Layer::make();
        auto card = Layer::make();
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        root->setFrame(Rect(0, 0, 200, 200));
        root->setBackgroundColor(LayerColor::rgb(1, 1, 1));
        card->setBounds(Rect(0, 0, 100, 60));
        card->setPosition({100, 100});
        card->setBackgroundColor(LayerColor::rgb(1, 0, 0));
        card->setMasksToBounds(true);
        card->setCornerRadius(6);
        card->setBorderWidth(2);
        card->setBorderColor(LayerColor::rgb(1, 1, 1, 0.9));
        Transform3D perspective;
        perspective.setM34(-1.0 / 240);
        // The rotation is applied to the card first and the perspective after it, so the turned
        // card's near side grows and its far side shrinks.
        card->setTransform(perspective.rotated(angle, 0, 1, 0));
        root->addSublayer(card);
        LayerTransaction::commit();
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            LayerRenderer::render(painter, *root, 0);
        }
        // The middle of the card. A border filled as a solid shape would lay its 0.9 white over
        // the red here.
        EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0)) << angle;
        // The rim near the top edge is the border's near-white.
        EXPECT_GT(image.pixelColor(100, 71).green(), 200) << angle;
    }
}

}  // namespace
}  // namespace tesselwick::testing
