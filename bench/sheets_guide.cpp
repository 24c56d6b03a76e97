// The welcome views' frames against what they stand on: a fading glow frame
// against drawing a cached image of its size, and an opening-animation frame
// over a 1360 × 860 window (a 1520 × 1020 overlay) at scale 2 against filling
// the disc's path alone, without its shadow.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "Model/GuideController.h"
#include "Model/IntroController.h"
#include "Runtime/ManualLoop.h"
#include "Welcome/GuideGlow.h"
#include "Welcome/IntroOverlay.h"
#include "Welcome/IntroTimeline.h"

namespace {

using namespace tesselwick;

// Paints frames into in-memory images at twice the point size, so no window system takes part in
// the timing. The glow and the intro are each brought to one fixed moment before their loop, and
// every iteration repeats that same frame. Each has a plain counterpart drawing an image or
// filling a path at the same scale, which shows what the frame costs beyond it.
constexpr double kScale = 2;

QImage canvasImage(QSize points) {
    // The image holds 2560 × 1600 pixels for 1280 × 800 points; the device pixel ratio lets
    // painters keep working in points.
    QImage image(points * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(Qt::white);
    return image;
}

// A 1280 × 800 board's glow halfway through fading out.
void BM_GlowFadingFrame(benchmark::State& state) {
    auto loop = std::make_shared<ManualLoop>(Date{0});
    auto guide = std::make_shared<GuideController>(nullptr);
    auto intro = IntroController::make({loop, nullptr, nullptr});
    QWidget board;
    board.resize(1280, 800);
    GuideGlow glow(guide, intro, loop, &board);
    glow.resize(board.size());
    QImage image = canvasImage(board.size());
    {
        // Paints once before the fade, so that first-time work falls outside the loop. The inner
        // scope ends this painter, as an image can have only one active painter at a time.
        QPainter warm(&image);
        glow.paint(warm, kScale);
    }
    guide->dismiss();
    // The loop is not advanced again, so all timed frames show the same point of the fade.
    loop->advance(0.6);
    for (auto _ : state) {
        QPainter painter(&image);
        glow.paint(painter, kScale);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_CachedImageOfGlowSize(benchmark::State& state) {
    const QImage cached = GuideGlow::render(kScale);
    QImage image = canvasImage(QSize(1280, 800));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setOpacity(0.25);
        // The top left corner comes to (670, 270) in points.
        painter.drawImage(QPointF(1280 - 520 + 120 - 210, 800 - 440 + 120 - 210), cached);
        benchmark::DoNotOptimize(image.constBits());
    }
}

struct IntroFrame {
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>(Date{0});
    // The window lies 80 points inside the overlay on every side: 80 + 1360 + 80 = 1520 and 80 +
    // 860 + 80 = 1020. The timeline gets the same rectangle and the two must be changed together.
    // It also takes the loop, which therefore has to be declared before it.
    QRectF window{80, 80, 1360, 860};
    IntroTimeline timeline{loop, Rect(80, 80, 1360, 860), nullptr, nullptr};
    QPixmap logo;
    QImage image;
    IntroFrame() : image(QSize(1520, 1020) * kScale, QImage::Format_ARGB32_Premultiplied) {
        image.setDevicePixelRatio(kScale);
        logo = QPixmap(QSize(76, 76) * kScale);
        logo.setDevicePixelRatio(kScale);
        logo.fill(QColor(40, 120, 240));
    }
    // Mid-way through widening: the largest disc still cut by the window's corners.
    IntroTimeline::State widening() const { return timeline.state(1.49 + 0.5); }
};

void BM_IntroFrame(benchmark::State& state) {
    IntroFrame frame;
    const auto look = frame.widening();
    for (auto _ : state) {
        // Clearing keeps translucent pixels from piling up over iterations. The path benchmark
        // clears too, so this cost is in both figures.
        frame.image.fill(Qt::transparent);
        QPainter painter(&frame.image);
        IntroOverlay::paintFrame(painter, look, frame.window, QColor(236, 236, 236), frame.logo);
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}

void BM_DiscPathFillOnly(benchmark::State& state) {
    IntroFrame frame;
    // The path is made once, outside the loop, which leaves the clear and the antialiased fill to
    // be timed.
    const QPainterPath disc = IntroOverlay::discPath(frame.widening(), frame.window);
    for (auto _ : state) {
        frame.image.fill(Qt::transparent);
        QPainter painter(&frame.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(disc, QColor(236, 236, 236));
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}

BENCHMARK(BM_GlowFadingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedImageOfGlowSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscPathFillOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is made, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
