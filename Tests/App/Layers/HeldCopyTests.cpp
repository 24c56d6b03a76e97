#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "LayerTestSupport.h"
#include "Layers/GradientLayer.h"
#include "Layers/LayerRenderer.h"
#include "Layers/PaintTarget.h"
#include "Layers/RenderCache.h"
#include "Layers/ShapeLayer.h"
#include "Layers/TextLayer.h"
#include "Layers/private/BlitStream.h"
#include "Layers/private/BlitWorker.h"
#include "Layers/private/ImageBlit.h"
#include "Layers/private/PaintingMode.h"

namespace tesselwick::testing {
namespace {

// A picture with opaque, clear and translucent runs.
QImage picture(QSize size, int seed) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int band = (x / 29 + y / 17 + seed) % 4;
            int alpha = band == 1 ? 0 : band == 2 ? (x * 5 + y * 3) % 256 : 255;
            image.setPixel(x, y, qPremultiply(QColor::fromHsv((x + y * 3 + seed * 40) % 360, 180, 220, alpha).rgba()));
        }
    return image;
}

QImage patterned(QSize size, QImage::Format format) {
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x ^ y) % 256));
    return image;
}

// Paints with the held drawings whatever the environment asks; restores the
// defaults whatever a test left.
class HeldCopyTests : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        plainBefore_ = PaintingMode::plain();
        PaintingMode::setPlain(false);
        ImageBlit::setCheckingOrder(true);
    }
    void TearDown() override {
        ImageBlit::setHolding(true);
        ImageBlit::setCheckingOrder(false);
        PaintingMode::setPlain(plainBefore_);
        LayerTest::TearDown();
    }

private:
    bool plainBefore_ = false;
};

// Large translucent cards overlapping one another, in a flat layout and
// alone, with text, a shape, a gradient, a self-drawn layer and a parent's
// border drawn over them: the kinds of drawing that come between copies.
struct Scene {
    Layer::Ref root = Layer::make();
    std::vector<QImage> pictures;

    Scene() {
        for (int i = 0; i < 4; ++i) pictures.push_back(picture({160, 120}, i));
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        root->setAnchorPoint({0, 0});
        root->setBounds({0, 0, 600, 450});
        auto board = Layer::make();
        board->setFrame({0, 0, 600, 450});
        root->addSublayer(board);
        for (int i = 0; i < 20; ++i) board->addSublayer(card({(i % 5) * 100.0 - 20, (i / 5) * 95.0 - 15}, i));
        auto alone = Layer::make();  // a composite of its own, drawn over the board
        alone->setFrame({120, 80, 220, 160});
        alone->setBackgroundColor(LayerColor::rgb(0.2, 0.4, 0.9, 0.55));
        alone->setCornerRadius(18);
        alone->setBorderWidth(3);
        alone->setBorderColor(LayerColor::rgb(1, 1, 1, 0.5));
        root->addSublayer(alone);
        auto framed = Layer::make();  // its border is drawn after the card inside it
        framed->setFrame({300, 200, 260, 200});
        framed->setBorderWidth(6);
        framed->setBorderColor(LayerColor::rgb(1, 0.8, 0, 0.7));
        framed->addSublayer(card({10, 10}, 3));
        root->addSublayer(framed);
        auto text = TextLayer::make();
        text->setFrame({140, 100, 200, 40});
        text->setContentsScale(2);
        text->setString("Held copies");
        text->setFontSize(24);
        text->setForegroundColor(LayerColor::rgb(0, 0, 0, 0.8));
        root->addSublayer(text);
        auto shape = ShapeLayer::make();
        shape->setFrame({60, 250, 120, 120});
        LayerPath path;
        path.moveTo({0, 0});
        path.lineTo({120, 30});
        path.lineTo({20, 120});
        path.closeSubpath();
        shape->setPath(path);
        shape->setFillColor(LayerColor::rgb(1, 0, 0, 0.6));
        shape->setStrokeColor(LayerColor::rgb(0, 0, 1));
        shape->setLineWidth(3);
        root->addSublayer(shape);
        auto gradient = GradientLayer::make();
        gradient->setFrame({380, 40, 160, 120});
        gradient->setColors({LayerColor::rgb(0, 1, 0, 0.7), LayerColor::rgb(1, 0, 1, 0.2)});
        root->addSublayer(gradient);
        root->addSublayer(card({250, 300}, 2));  // a last card over all of them
        LayerTransaction::commit();
    }

    Layer::Ref card(Point at, int i) {
        auto card = Layer::make();
        card->setFrame({at.x, at.y, 150, 110});
        auto backdrop = Layer::make();
        backdrop->setFrame({0, 0, 150, 110});
        backdrop->setCornerRadius(10);
        backdrop->setBackgroundColor(LayerColor::rgb(0.3, 0.3, 0.35, 0.7));
        card->addSublayer(backdrop);
        auto thumb = Layer::make();
        thumb->setFrame({10, 8, 130, 90});
        thumb->setContents(pictures[static_cast<size_t>(i) % pictures.size()]);
        thumb->setShadowPath(LayerPath::rect({0, 0, 130, 90}));
        thumb->setShadowOpacity(0.4);
        thumb->setShadowRadius(5);
        thumb->setShadowOffset({0, 3});
        thumb->setBorderWidth(1);
        thumb->setBorderColor(LayerColor::rgb(1, 1, 1, 0.3));
        card->addSublayer(thumb);
        return card;
    }

    // A few frames, as a view paints: the cached images are made on the first ones.
    QImage render(QImage::Format format) {
        QImage image;
        for (int frame = 0; frame < 4; ++frame) {
            image = patterned({1200, 900}, format);
            QPainter painter(&image);
            painter.scale(2, 2);
            LayerRenderer::render(painter, *root, 0);
        }
        return image;
    }
};

// Held and drawn together on two threads, or each drawn at once: the same pixels.
TEST_F(HeldCopyTests, HeldCopiesPaintWhatCopiesDrawnAtOncePaint) {
    Scene scene;
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        ImageBlit::setHolding(false);
        QImage atOnce = scene.render(format);
        ImageBlit::setHolding(true);
        long heldBefore = ImageBlit::heldCopies();
        int faultsBefore = ImageBlit::orderFaults();
        QImage held = scene.render(format);
        EXPECT_GT(ImageBlit::heldCopies() - heldBefore, 4 * 8) << "the cards' copies were held";
        EXPECT_EQ(ImageBlit::orderFaults(), faultsBefore) << "something drew where held copies go, before them";
        EXPECT_TRUE(held == atOnce) << "target format " << format;
    }
}

// Copies held on a target, and drawing there that does or does not flush them first.
TEST_F(HeldCopyTests, AnythingElseDrawnOnTheTargetMustFlushFirst) {
    const QImage large = picture({300, 200}, 1), small = picture({40, 30}, 2);
    auto paint = [&](bool holding, bool flushFirst) {
        ImageBlit::setHolding(holding);
        QImage target = patterned({640, 480}, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        ImageBlit::Batch batch(p);
        ImageBlit::draw(p, QPoint(20, 10), large);
        ImageBlit::draw(p, QPoint(100, 60), large);
        ImageBlit::draw(p, QPoint(150, 100), small);  // drawn by the painter: flushes by itself
        ImageBlit::draw(p, QPoint(200, 150), large);
        if (flushFirst) ImageBlit::flush(p);
        p.fillRect(QRect(250, 180, 100, 60), QColor(255, 0, 0, 128));
        ImageBlit::draw(p, QPoint(260, 170), large);
        return target;
    };
    const QImage expected = paint(false, false);
    int faults = ImageBlit::orderFaults();
    EXPECT_EQ(paint(true, true), expected);
    EXPECT_EQ(ImageBlit::orderFaults(), faults);
    QImage unflushed = paint(true, false);
    EXPECT_EQ(ImageBlit::orderFaults(), faults + 1) << "the copy drawn over by the fill is found";
    EXPECT_NE(unflushed, expected);
}

// Another image painted meanwhile (one made for a cache) is drawn on at once
// and leaves the held copies held; a batch inside another draws the outer's
// copies first and its own before it ends, while its target is still there.
TEST_F(HeldCopyTests, CopiesStayWithTheirTargetAndBatch) {
    const QImage large = picture({300, 200}, 3);
    const QImage blank = patterned({640, 480}, QImage::Format_ARGB32_Premultiplied);
    QImage expected = blank;
    {
        QPainter p(&expected);
        p.drawImage(QPoint(30, 40), large);
    }
    QImage outer = blank;
    QPainter p(&outer);
    {
        ImageBlit::Batch batch(p);
        ImageBlit::draw(p, QPoint(30, 40), large);
        EXPECT_EQ(outer, blank) << "held";
        {
            QImage other = blank;
            QPainter q(&other);
            ImageBlit::draw(q, QPoint(30, 40), large);
            ImageBlit::flush(q);
            EXPECT_EQ(other, expected) << "another image is drawn on at once";
            EXPECT_EQ(outer, blank) << "and its flush leaves the held copies";
        }
        auto inner = std::make_unique<QImage>(blank);
        {
            QPainter q(inner.get());
            ImageBlit::Batch innerBatch(q);
            EXPECT_EQ(outer, expected) << "the outer batch's copies went first";
            ImageBlit::draw(q, QPoint(30, 40), large);
        }
        EXPECT_EQ(*inner, expected) << "drawn when its batch ended";
        inner.reset();
        ImageBlit::draw(p, QPoint(330, 240), large);  // held again, for the outer target
    }
    QPainter(&expected).drawImage(QPoint(330, 240), large);
    EXPECT_EQ(outer, expected);
}

// A canvas drawn into the frame, as a board's grid is: an opaque fill and a
// strip of dots held, then a translucent band drawn directly.
class CanvasFill : public Layer {
public:
    bool drawsItself() const override { return true; }
    bool drawsIntoFrame() const override { return true; }
    void draw(PaintTarget& target) override {
        QTransform toDevice = target.state().transform();
        QRect area = toDevice.mapRect(QRectF(0, 0, bounds().width(), bounds().height())).toAlignedRect();
        target.fill(area, QColor(240, 238, 230));
        target.fill(area.adjusted(10, 10, -700, -500), QColor(10, 20, 200, 120));  // translucent: drawn
        QImage dots(area.width(), 6, QImage::Format_ARGB32_Premultiplied);
        dots.fill(Qt::transparent);
        for (int x = 0; x < dots.width(); x += 24) QPainter(&dots).fillRect(QRectF(x + 0.5, 1.5, 3, 3), QColor(0, 0, 0, 90));
        for (int y = area.top() - 3; y < area.bottom(); y += 24) target.blend(QPoint(area.left() - 5, y), dots);
        QPainter& painter = target.painter();
        painter.save();
        painter.setTransform(QTransform());
        painter.fillRect(QRectF(area.left() + 100.5, area.top() + 40, 300, 20), QColor(200, 0, 0, 60));
        painter.restore();
    }
};

// A frame of spinning balls: the canvas, then balls of translucent rasterized
// tiles each with a glow, a title and a small mark beside it, and a mark laid
// over tiles; some under a square clip on whole pixels, one under a rounded one.
struct BallScene {
    Layer::Ref root = Layer::make();
    std::vector<Layer::Ref> tiles;

    BallScene() {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        root->setAnchorPoint({0, 0});
        root->setBounds({0, 0, 600, 450});
        auto canvas = std::make_shared<CanvasFill>();
        canvas->setFrame({0, 0, 600, 450});
        root->addSublayer(canvas);
        for (int b = 0; b < 6; ++b) root->addSublayer(ball({(b % 3) * 190.0 + 10, (b / 3) * 210.0 + 12}, b));
        LayerTransaction::commit();
    }

    Layer::Ref ball(Point at, int b) {
        auto region = Layer::make();
        region->setFrame({at.x, at.y, 180, 200});
        if (b == 1) region->setMasksToBounds(true);  // square, on whole pixels
        if (b == 4) {
            region->setMasksToBounds(true);
            region->setCornerRadius(30);
        }
        auto glow = GradientLayer::make();
        glow->setFrame({-10, 10, 190, 190});
        glow->setType(GradientLayer::Type::radial);
        glow->setColors({LayerColor::rgb(1, 0.9, 0.3, 0.8), LayerColor::rgb(1, 0.9, 0.3, 0)});
        glow->setStartPoint({0.5, 0.5});
        glow->setEndPoint({1, 1});
        glow->setOpacity(0.37 + 0.1 * b);
        region->addSublayer(glow);
        auto mark = ShapeLayer::make();  // beside the ball: drawn without its tiles drawn first
        mark->setFrame({2, 2, 10, 10});
        mark->setPath(LayerPath::triangle({0, 0}, {10, 5}, {0, 10}));
        mark->setFillColor(LayerColor::rgb(0.1, 0.1, 0.1, 0.8));
        region->addSublayer(mark);
        auto title = TextLayer::make();
        title->setFrame({16, 0, 150, 16});
        title->setContentsScale(2);
        title->setString("Ball " + std::to_string(b));
        title->setFontSize(12);
        title->setForegroundColor(LayerColor::rgb(0, 0, 0, 0.85));
        region->addSublayer(title);
        auto sphere = Layer::make();
        sphere->setFrame({5, 20, 170, 170});
        for (int i = 0; i < 40; ++i) {  // as many as a ball has
            auto tile = Layer::make();
            tile->setShouldRasterize(true);
            tile->setMasksToBounds(true);
            tile->setCornerRadius(5);
            tile->setBorderWidth(2);
            tile->setBorderColor(LayerColor::rgb(1, 1, 1, 0.95));
            tile->setBackgroundColor(LayerColor::rgb(0.5, 0.5, 0.5, 0.25));
            tile->setContents(picture({40, 30}, i + b));
            tile->setFrame({(i % 8) * 20.0 + 3.25, (i / 8) * 31.0 + 8.5, 24 + (i % 3) * 3.5, 22 + (i % 4) * 2.5});
            tile->setOpacity(0.45 + 0.55 * ((i * 7 + b) % 10) / 9.0);
            tile->setZPosition((i * 5) % 11);
            sphere->addSublayer(tile);
            tiles.push_back(tile);
        }
        region->addSublayer(sphere);
        auto over = ShapeLayer::make();  // over the tiles: they are drawn first
        over->setFrame({60, 80, 40, 40});
        over->setPath(LayerPath::triangle({0, 0}, {40, 20}, {0, 40}));
        over->setFillColor(LayerColor::rgb(0.9, 0.1, 0.1, 0.5));
        region->addSublayer(over);
        return region;
    }

    QImage render(QImage::Format format, int frames) {
        QImage image;
        for (int frame = 0; frame < frames; ++frame) {
            LayerTransaction::begin();
            LayerTransaction::setDisableActions(true);
            for (size_t i = 0; i < tiles.size(); ++i)  // a turn: new places, sizes and fades
                tiles[i]->setPlacing({tiles[i]->bounds(), {tiles[i]->position().x + 0.75, tiles[i]->position().y},
                                      tiles[i]->zPosition(), 0.45 + 0.55 * static_cast<double>((i + frame) % 10) / 9.0});
            LayerTransaction::commit();
            image = patterned({1200, 900}, format);
            QPainter painter(&image);
            painter.scale(2, 2);
            LayerRenderer::render(painter, *root, 0);
        }
        return image;
    }
};

// The canvas, tiles, glows, titles and marks held and drawn together, or each
// drawn at once: the same pixels, frame after frame.
TEST_F(HeldCopyTests, HeldBlendsAndFillsPaintWhatDrawingAtOncePaints) {
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        BallScene atOnceScene, heldScene;
        ImageBlit::setHolding(false);
        QImage atOnce = atOnceScene.render(format, 3);
        ImageBlit::setHolding(true);
        long heldBefore = ImageBlit::heldCopies();
        int faultsBefore = ImageBlit::orderFaults();
        QImage held = heldScene.render(format, 3);
        // Tiles are blitted by hand only onto premultiplied targets.
        int tiles = format == QImage::Format_ARGB32_Premultiplied ? 3 * 5 * 40 : 0;
        EXPECT_GT(ImageBlit::heldCopies() - heldBefore, tiles + 3 * 6 * 2) << "the tiles, glows and titles were held";
        EXPECT_EQ(ImageBlit::orderFaults(), faultsBefore) << "something drew where held drawings go, before them";
        EXPECT_TRUE(held == atOnce) << "target format " << format;
    }
}

// Frames painted with drawings held, streamed and copied by hand, or by QPainter
// alone as TESSELWICK_PLAIN_PAINTING=1 asks: the same pixels.
TEST_F(HeldCopyTests, FramesPaintedPlainlyMatchTheHeldOnes) {
    ImageBlit::setCheckingOrder(false);
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        Scene cards;
        BallScene plainBalls, heldBalls;
        PaintingMode::setPlain(true);
        QImage plainCards = cards.render(format), plainFrame = plainBalls.render(format, 3);
        PaintingMode::setPlain(false);
        long heldBefore = ImageBlit::heldCopies();
        QImage heldCards = cards.render(format), heldFrame = heldBalls.render(format, 3);
        EXPECT_GT(ImageBlit::heldCopies() - heldBefore, 4 * 8) << "the frames were held";
        EXPECT_TRUE(heldCards == plainCards) << "the cards, target format " << format;
        EXPECT_TRUE(heldFrame == plainFrame) << "the balls, target format " << format;
    }
}

// Drawn by a second thread while the frame is walked (the order checks off, as
// they read the target meanwhile), or each drawn at once: the same pixels.
TEST_F(HeldCopyTests, DrawingsStreamedToASecondThreadPaintWhatDrawingAtOncePaints) {
    ImageBlit::setCheckingOrder(false);
    BallScene atOnceScene, streamedScene;
    ImageBlit::setHolding(false);
    QImage atOnce = atOnceScene.render(QImage::Format_ARGB32_Premultiplied, 3);
    ImageBlit::setHolding(true);
    long helperBefore = BlitStream::helperDrawn();
    QImage streamed = streamedScene.render(QImage::Format_ARGB32_Premultiplied, 3);
    EXPECT_TRUE(streamed == atOnce) << "the helper drawing what it reached";
    BlitStream::setEndWaitsForHelper(true);  // a test's frame is short: the helper may reach nothing
    ImageBlit::setHolding(false);
    atOnce = atOnceScene.render(QImage::Format_ARGB32_Premultiplied, 1);
    ImageBlit::setHolding(true);
    streamed = streamedScene.render(QImage::Format_ARGB32_Premultiplied, 1);
    BlitStream::setEndWaitsForHelper(false);
    EXPECT_GE(BlitStream::helperDrawn() - helperBefore, 32) << "the helper drew a ball's drawings";
    EXPECT_TRUE(streamed == atOnce) << "the helper drawing all";
}

// Paints a layer tree, as a view does.
class TreeWidget : public QWidget {
public:
    TreeWidget(QWidget* parent, const Layer& root) : QWidget(parent), root_(root) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        LayerRenderer::render(painter, root_, 0);
    }

private:
    const Layer& root_;
};

// A widget painting the balls into an image through an offset and a region to
// repaint: held drawings keep to both.
TEST_F(HeldCopyTests, HeldDrawingsKeepToAWidgetsPlaceAndRegion) {
    QRegion region = QRegion(0, 0, 330, 260) + QRegion(350, 120, 200, 300);
    QImage results[2];
    for (bool holding : {true, false}) {
        ImageBlit::setHolding(holding);
        BallScene scene;
        QWidget parent;
        parent.resize(640, 480);
        auto* child = new TreeWidget(&parent, *scene.root);
        child->setGeometry(11, 13, 600, 450);
        parent.setAttribute(Qt::WA_DontShowOnScreen);
        parent.show();
        QImage target;
        long heldBefore = ImageBlit::heldCopies();
        for (int frame = 0; frame < 3; ++frame) {  // the tiles' images are made on the first
            target = patterned({700, 520}, QImage::Format_ARGB32_Premultiplied);
            parent.render(&target, QPoint(5, 6), region, QWidget::DrawChildren);
        }
        if (holding) {
            EXPECT_GT(ImageBlit::heldCopies() - heldBefore, 40) << "the tiles were held";
        }
        results[holding ? 0 : 1] = target;
    }
    EXPECT_NE(results[1], patterned({700, 520}, QImage::Format_ARGB32_Premultiplied));  // it painted
    EXPECT_TRUE(results[0] == results[1]);
}

// A held blend at the painter's opacity and under a clip it was told of, as
// the painter draws it; a fill; drawing beside held drawings leaves them held,
// drawing over them draws them first.
TEST_F(HeldCopyTests, BlendsTakeTheOpacityAndClipAsThePainterDoes) {
    const QImage tile = picture({70, 50}, 5);
    for (double opacity : {1.0, 0.999, 0.75, 0.5, 0.37, 0.1, 0.004, 0.0}) {
        QImage expected = patterned({300, 200}, QImage::Format_ARGB32_Premultiplied), held = expected;
        {
            QPainter p(&expected);
            p.setClipRect(QRect(30, 20, 100, 60));
            p.setOpacity(opacity);
            p.drawImage(QPoint(10, 15), tile);
        }
        {
            QPainter p(&held);
            ImageBlit::Batch batch(p);
            p.setClipRect(QRect(30, 20, 100, 60));
            ImageBlit::ClipNote note(p, QRect(30, 20, 100, 60));
            p.setOpacity(opacity);
            long before = ImageBlit::heldCopies();
            ImageBlit::blend(p, QPoint(10, 15), tile);
            EXPECT_EQ(ImageBlit::heldCopies() - before, opacity > 0.003 ? 1 : 0) << opacity;
        }
        EXPECT_TRUE(held == expected) << "opacity " << opacity;
    }

    QImage target = patterned({300, 200}, QImage::Format_ARGB32_Premultiplied);
    const QImage blank = target;
    QPainter p(&target);
    ImageBlit::Batch batch(p);
    ImageBlit::fill(p, QRect(0, 0, 100, 100), QColor(10, 200, 30));
    ImageBlit::blend(p, QPoint(20, 20), tile);
    ImageBlit::flushUnder(p, QRect(150, 120, 20, 20));
    EXPECT_EQ(target, blank) << "drawing apart leaves them held";
    ImageBlit::flushUnder(p, QRect(85, 65, 20, 20));
    EXPECT_NE(target, blank) << "drawing over them draws them first";
    EXPECT_EQ(target.pixel(5, 5), qRgb(10, 200, 30));
}

// The helper draws a prefix of what is published, in order, each once; the
// caller draws the rest after the end. A second stream meanwhile is refused.
TEST(BlitStreamTests, TheHelperDrawsAPrefixInOrderAndTheCallerTheRest) {
    constexpr std::size_t kEntries = 5000;
    long helperBefore = BlitStream::helperDrawn();
    for (int round = 0; round < 200 && BlitStream::helperDrawn() == helperBefore; ++round) {
        std::vector<int> drawnBy(kEntries, 0);  // 1: the helper, 2: the caller
        std::vector<std::size_t> order;
        BlitStream::Draw draw = [&](std::size_t i, std::size_t published) {
            EXPECT_LT(i, published);
            order.push_back(i);
            drawnBy[i] += 1;
            return true;
        };
        ASSERT_TRUE(BlitStream::begin(draw));
        std::thread other([] { EXPECT_FALSE(BlitStream::begin([](std::size_t, std::size_t) { return true; })); });
        other.join();
        for (std::size_t n = 1; n <= kEntries; n += 7) BlitStream::publish(n);
        std::size_t drawn = BlitStream::end();
        ASSERT_LE(drawn, kEntries);
        ASSERT_EQ(order.size(), drawn);
        for (std::size_t i = 0; i < drawn; ++i) EXPECT_EQ(order[i], i);
        for (std::size_t i = drawn; i < kEntries; ++i) drawnBy[i] += 2;  // as the caller would
        for (std::size_t i = 0; i < kEntries; ++i) ASSERT_TRUE(drawnBy[i] == 1 || drawnBy[i] == 2) << i;
        EXPECT_TRUE(BlitStream::begin(draw)) << "free again";
        EXPECT_EQ(BlitStream::end(), 0u) << "nothing published";
    }
    EXPECT_GT(BlitStream::helperDrawn(), helperBefore) << "the helper never drew";

    // A drawing the helper leaves is left with all after it.
    BlitStream::setEndWaitsForHelper(true);
    std::vector<std::size_t> drawn;
    BlitStream::Draw refusing = [&](std::size_t i, std::size_t) {
        if (i == 10) return false;
        drawn.push_back(i);
        return true;
    };
    ASSERT_TRUE(BlitStream::begin(refusing));
    BlitStream::publish(50);
    EXPECT_EQ(BlitStream::end(), 10u);
    BlitStream::setEndWaitsForHelper(false);
    EXPECT_EQ(drawn.size(), 10u);
}

// Every part runs once, on the caller or the helper, whichever claims it; the
// helper takes some once it runs, and a second caller meanwhile runs its own.
TEST(BlitWorkerTests, RunsEveryPartOnceOnEitherThread) {
    constexpr int kParts = 8;
    std::vector<std::atomic<int>> runs(kParts);
    long helperBefore = BlitWorker::helperParts();
    auto slowPart = [&](int i) {
        volatile double x = 1;
        for (int k = 0; k < 200000; ++k) x = x * 1.0000001 + 1e-9;
        runs[static_cast<size_t>(i)].fetch_add(1);
    };
    int rounds = 0;
    for (; rounds < 500 && BlitWorker::helperParts() == helperBefore; ++rounds) {
        BlitWorker::prepare();
        BlitWorker::run(kParts, slowPart);
    }
    for (int i = 0; i < kParts; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), rounds) << i;
    EXPECT_GT(BlitWorker::helperParts(), helperBefore) << "the helper never took a part";

    std::vector<std::atomic<int>> sums(2);
    auto caller = [&](int which) {
        for (int round = 0; round < 50; ++round)
            BlitWorker::run(kParts, [&](int i) { sums[static_cast<size_t>(which)].fetch_add(i + 1); });
    };
    std::thread other(caller, 1);
    caller(0);
    other.join();
    EXPECT_EQ(sums[0].load(), 50 * 36);
    EXPECT_EQ(sums[1].load(), 50 * 36);
}

}  // namespace
}  // namespace tesselwick::testing
