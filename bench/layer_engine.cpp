// One frame of a board of 20,000 cards painted by the layer engine, against a
// bare QPainter loop drawing the same pre-scaled images.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cmath>
#include <vector>

#include "Layers/Layer.h"
#include "Layers/LayerRenderer.h"
#include "Layers/LayerTransaction.h"

using namespace tesselwick;

namespace {

constexpr int kCards = 20000;
// 20,000 cards in 184 columns make 109 rows, a board of about 40480 by 25486, close to the
// screen's 1.6 aspect ratio, so the overview nearly fills the screen.
constexpr int kColumns = 184;
constexpr double kCardWidth = 200, kCardHeight = 214, kGap = 20;
constexpr double kScreenWidth = 1280, kScreenHeight = 800, kPixelRatio = 2;  // 2560 × 1600 pixels
constexpr double kFrameBudgetMs = 1000.0 / 60;

std::vector<QImage> thumbnails() {
    std::vector<QImage> images;
    for (int i = 0; i < 64; ++i) {
        QImage image(256, 192, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(i * 5, 160, 220));
        QPainter p(&image);
        // The inner block takes the opposite hue. The remainder keeps it within Qt's range: for i
        // = 40 it is 380 % 360 = 20.
        p.fillRect(32, 32, 96, 64, QColor::fromHsv((i * 5 + 180) % 360, 200, 120));
        images.push_back(image);
    }
    return images;
}

// Fills row by row, 220 units apart across and 234 down: card 185 is in column 1, row 1, at (220,
// 234). The bare QPainter loops use the same function, so both sides draw the same layout.
Rect cardFrame(int i) {
    return {(i % kColumns) * (kCardWidth + kGap), (i / kColumns) * (kCardHeight + kGap), kCardWidth, kCardHeight};
}

// A plain file card: backdrop, and a thumbnail with a shadow path and a border.
Layer::Ref makeCard(int i, const QImage& thumbnail) {
    auto card = Layer::make();
    card->setFrame(cardFrame(i));
    auto backdrop = Layer::make();
    backdrop->setFrame({0, 0, kCardWidth, kCardHeight});
    backdrop->setCornerRadius(8);
    backdrop->setBackgroundColor(LayerColor::rgb(0.17, 0.17, 0.18));
    // The backdrop goes in first, which puts it beneath the thumbnail and makes it sublayer 0.
    // BM_LayerEngineOverviewOneCardChanging relies on that index.
    card->addSublayer(backdrop);
    auto thumb = Layer::make();
    thumb->setFrame({12, 8, 176, 140});
    thumb->setContents(thumbnail);
    // A 256 by 192 image fitted into 176 by 140 becomes 176 by 132, with 4 units free above and
    // below. The bare loops use that 132.
    thumb->setContentsGravity(ContentsGravity::resizeAspect);
    thumb->setMinificationFilter(ContentsFilter::trilinear);
    thumb->setShadowPath(LayerPath::rect({0, 0, 176, 140}));
    thumb->setShadowOpacity(0.18);
    thumb->setShadowRadius(6);
    thumb->setShadowOffset({0, 2});
    thumb->setBorderWidth(1);
    thumb->setBorderColor(LayerColor::rgb(1, 1, 1, 0.12));
    card->addSublayer(thumb);
    return card;
}

// The root is the fixed screen area and the world below it holds the cards. The camera is a
// transform on the world, so moving it touches no card.
struct Board {
    Layer::Ref root = Layer::make();
    Layer::Ref world = Layer::make();
    std::vector<QImage> images = thumbnails();
    double overviewZoom = 1;

    Board() {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        root->setAnchorPoint({0, 0});
        root->setBounds({0, 0, kScreenWidth, kScreenHeight});
        world->setAnchorPoint({0, 0});
        root->addSublayer(world);
        // Card 64 uses image 0 again. The bare loops pick images by the same remainder and so draw
        // the same picture on each card.
        for (int i = 0; i < kCards; ++i) world->addSublayer(makeCard(i, images[static_cast<size_t>(i) % images.size()]));
        Rect last = cardFrame(kCards - 1);
        double width = kColumns * (kCardWidth + kGap), height = last.maxY();
        // The smaller ratio makes the whole board fit: 1280 / 40480 is about 0.0316 and 800 /
        // 25486 about 0.0314, so the height decides.
        overviewZoom = std::min(kScreenWidth / width, kScreenHeight / height);
        LayerTransaction::commit();
    }

    // Puts the board point origin at the screen's top left corner. The callers here use either
    // zoom 1 or origin (0, 0), so none depends on the order in which shift and scale combine.
    void setCamera(double zoom, Point origin) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        world->setSublayerTransform(Transform3D::translation(-origin.x, -origin.y).concat(Transform3D::scale(zoom, zoom)));
        LayerTransaction::commit();
    }
};

// Built on first use and shared by all benchmarks. The camera stays where the last one left it, so
// each layer engine benchmark sets its own before painting.
Board& board() {
    static Board b;
    return b;
}

QImage& screen() {
    static QImage image(static_cast<int>(kScreenWidth * kPixelRatio), static_cast<int>(kScreenHeight * kPixelRatio),
                        QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Each iteration is one frame. The screen is cleared before it, outside the
// frame's time: the iteration's reported time is the frame's alone (manual time).
template <typename Paint>
void timeFrames(benchmark::State& state, Paint paint) {
    // The first frames at a camera make the images later frames draw from: painted
    // before the timed ones, so that a run of few frames measures frames alike.
    for (int i = 0; i < 3; ++i) {
        QPainter painter(&screen());
        // Callers paint in 1280 by 800 units on a 2560 by 1600 image. The bare loops drop this
        // scale and work in pixels.
        painter.scale(kPixelRatio, kPixelRatio);
        paint(painter);
    }
    double total = 0;
    for (auto _ : state) {
        screen().fill(Qt::black);
        auto start = std::chrono::steady_clock::now();
        QPainter painter(&screen());
        painter.scale(kPixelRatio, kPixelRatio);
        paint(painter);
        // Ends the painter before the clock is read, so that any work it finishes at the end
        // belongs to the frame.
        painter.end();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    double perFrame = total / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame;
    // A share of one 60 Hz frame: 1 uses all of it, and 8.33 ms gives about 0.5.
    state.counters["of_16.7ms_budget"] = perFrame / kFrameBudgetMs;
}

void BM_LayerEngineOverview(benchmark::State& state) {
    Board& b = board();
    b.setCamera(b.overviewZoom, {0, 0});
    int painted = 0;
    timeFrames(state, [&](QPainter& painter) { painted = LayerRenderer::render(painter, *b.root, 0).painted; });
    state.counters["layers_painted"] = painted;
}

// One card changes every frame (a drag, a progress bar): what is cached for the
// board as a whole cannot be kept.
void BM_LayerEngineOverviewOneCardChanging(benchmark::State& state) {
    Board& b = board();
    b.setCamera(b.overviewZoom, {0, 0});
    // Card 10,000, in the middle of the board; its sublayer 0 is the backdrop that makeCard added
    // first. The reference stays valid because the board is static and keeps its layers.
    Layer& backdrop = *b.world->sublayers()[kCards / 2]->sublayers()[0];
    int frame = 0;
    timeFrames(state, [&](QPainter& painter) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        // The colour alternates so that each timed frame differs from the one before. The three
        // untimed frames end on 0.18, so the first timed frame sets 0.3.
        backdrop.setBackgroundColor(LayerColor::rgb(0.17, 0.17, ++frame % 2 ? 0.18 : 0.3));
        // Committed before rendering, so this frame shows the change and its time includes the
        // cost of making it.
        LayerTransaction::commit();
        LayerRenderer::render(painter, *b.root, 0);
    });
}

void BM_BareQPainterOverview(benchmark::State& state) {
    Board& b = board();
    double scale = b.overviewZoom * kPixelRatio;
    // Pre-scaled once, as a hand-written loop would keep them.
    Rect thumbFrame{12, 8, 176, 140};
    // At about 0.0628 pixels per unit, 176 by 132 units come to 11 by 8 pixels. The factors after
    // the height reduce to 132, the fitted image height.
    QSize size(static_cast<int>(std::lround(thumbFrame.width() * scale)),
               static_cast<int>(std::lround(thumbFrame.height() * scale * 192 / 256 * 176 / 140)));
    std::vector<QImage> scaled;
    for (const auto& image : b.images) scaled.push_back(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QColor backdrop = QColor::fromRgbF(0.17f, 0.17f, 0.18f);
    timeFrames(state, [&](QPainter& painter) {
        // Removes the pixel ratio set by timeFrames, which scale already contains; keeping it
        // would double every coordinate.
        painter.resetTransform();
        for (int i = 0; i < kCards; ++i) {
            Rect f = cardFrame(i);
            QRectF card(f.minX() * scale, f.minY() * scale, f.width() * scale, f.height() * scale);
            painter.fillRect(card, backdrop);
            // Whole-pixel positions let the pre-scaled image be copied without resampling.
            painter.drawImage(QPointF(std::round(card.x() + 12 * scale), std::round(card.y() + 8 * scale)),
                              scaled[static_cast<size_t>(i) % scaled.size()]);
        }
    });
}

void BM_LayerEngineZoomOne(benchmark::State& state) {
    Board& b = board();
    // Card 10,000 is in column 64, row 54, so the screen's corner lies at (14080, 12636), well
    // inside the board.
    b.setCamera(1, {cardFrame(kCards / 2).minX(), cardFrame(kCards / 2).minY()});
    int painted = 0, culled = 0;
    timeFrames(state, [&](QPainter& painter) {
        auto stats = LayerRenderer::render(painter, *b.root, 0);
        painted = stats.painted;
        culled = stats.culled;
    });
    state.counters["layers_painted"] = painted;
    state.counters["subtrees_culled"] = culled;
}

// The same visible cards at zoom 1 drawn by hand with the same work: a rounded
// antialiased backdrop, a pre-blurred shadow, a pre-scaled thumbnail, a border.
void BM_BareQPainterZoomOne(benchmark::State& state) {
    Board& b = board();
    Point origin{cardFrame(kCards / 2).minX(), cardFrame(kCards / 2).minY()};
    QRectF screenArea(origin.x, origin.y, kScreenWidth, kScreenHeight);
    double scale = kPixelRatio;
    QSize thumbPixels(static_cast<int>(176 * scale), static_cast<int>(132 * scale));
    std::vector<QImage> scaled;
    for (const auto& image : b.images)
        scaled.push_back(image.scaled(thumbPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QImage shadow(static_cast<int>((176 + 20) * scale), static_cast<int>((140 + 20) * scale),
                  QImage::Format_ARGB32_Premultiplied);
    // A flat translucent fill is enough, as the loop needs only an image of the shadow's size to
    // blend.
    shadow.fill(QColor(0, 0, 0, 30));
    QColor backdrop = QColor::fromRgbF(0.17f, 0.17f, 0.18f), border = QColor::fromRgbF(1, 1, 1, 0.12f);
    timeFrames(state, [&](QPainter& painter) {
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kCards; ++i) {
            Rect f = cardFrame(i);
            QRectF card((f.minX() - origin.x) * scale, (f.minY() - origin.y) * scale, f.width() * scale,
                        f.height() * scale);
            // Each frame grows by 20 units to allow for its shadow. The left neighbour then only
            // touches the screen's edge, which QRectF does not count as intersecting. That leaves
            // 6 columns and 4 rows, 24 cards.
            if (!QRectF(f.minX() - 20, f.minY() - 20, f.width() + 40, f.height() + 40).intersects(screenArea)) continue;
            QPainterPath rounded;
            rounded.addRoundedRect(card, 8 * scale, 8 * scale);
            painter.fillPath(rounded, backdrop);
            QRectF thumb(card.x() + 12 * scale, card.y() + 8 * scale, 176 * scale, 140 * scale);
            // The shadow image is 20 units larger each way. Starting 10 left and 8 above leaves 10
            // right and 12 below, which matches the layer's downward offset of 2.
            painter.drawImage(QPointF(thumb.x() - 10 * scale, thumb.y() - 8 * scale), shadow);
            // The 4 units are the free strip above an image 132 high in a frame of 140.
            painter.drawImage(QPointF(thumb.x(), thumb.y() + 4 * scale), scaled[static_cast<size_t>(i) % scaled.size()]);
            painter.fillRect(QRectF(thumb.x(), thumb.y(), thumb.width(), scale), border);
            painter.fillRect(QRectF(thumb.x(), thumb.bottom() - scale, thumb.width(), scale), border);
            // The side strips leave out the top and bottom rows, so the translucent border is not
            // blended twice in the corners.
            painter.fillRect(QRectF(thumb.x(), thumb.y() + scale, scale, thumb.height() - 2 * scale), border);
            painter.fillRect(QRectF(thumb.right() - scale, thumb.y() + scale, scale, thumb.height() - 2 * scale), border);
        }
    });
}

// The camera over an empty stretch beside the board: the cost of the bounds tests alone.
void BM_LayerEngineAllOffScreen(benchmark::State& state) {
    Board& b = board();
    // The board then starts 100,000 units right of and below the screen's corner, so no card can
    // reach the visible 1280 by 800.
    b.setCamera(1, {-100000, -100000});
    int culled = 0;
    timeFrames(state, [&](QPainter& painter) { culled = LayerRenderer::render(painter, *b.root, 0).culled; });
    state.counters["subtrees_culled"] = culled;
}

}  // namespace

BENCHMARK(BM_LayerEngineOverview)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LayerEngineOverviewOneCardChanging)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareQPainterOverview)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LayerEngineZoomOne)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BareQPainterZoomOne)->Unit(benchmark::kMillisecond)->UseManualTime();
// Its frames take microseconds: a short span of them, or the clears between them would take minutes.
BENCHMARK(BM_LayerEngineAllOffScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.005);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
