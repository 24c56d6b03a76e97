// Building the largest ball transition (spin-out of 240 cards, 17 keyframes
// each) against one frame's budget, and one mid-flight frame of it, held or as
// it plays, against the same layers painted without animations.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <chrono>
#include <vector>

#include "Canvas/Balls/BallTransition.h"
#include "Layers/LayerRenderer.h"
#include "Layers/LayerTransaction.h"

using namespace tesselwick;

namespace {

// Measures what a ball's spin-out costs: building its layers and keyframes, then painting a single
// frame of it. One shared scene feeds every build, and a Stage hangs the built layers under a
// clock layer with zero speed, so the clock's time offset alone picks the moment that is painted.
// The frame benchmarks share timeFrames, which paints into one static image. Results to compare
// are the ms counters, taken with a steady clock around the work itself, since the library's own
// columns also cover the steps around it. The Qt application has to exist before the benchmarks
// run.
constexpr double kScreenWidth = 1280, kScreenHeight = 800, kPixelRatio = 2;  // 2560 × 1600 pixels
constexpr double kFrameBudgetMs = 1000.0 / 60;

BallScene scene() {
    BallScene s;
    s.ballRect = Rect(580, 40, 120, 120);
    s.openRect = Rect(20, 200, 1240, 580);
    s.fill = QColor(230, 236, 246);
    s.glow = QColor(70, 130, 240);
    s.textColor = QColor(20, 20, 20);
    s.chevronColor = QColor(110, 110, 110);
    s.ballTitle = {"A large group", {600, 166}, 11, Rect(588, 168, 8, 8)};
    s.openTitle = {"A large group", {50, 210}, 16, Rect(30, 213, 12, 12)};
    std::vector<QImage> pictures;
    for (int i = 0; i < 16; ++i) {
        QImage image(128, 96, QImage::Format_ARGB32_Premultiplied);
        // Sixteen hues 22 degrees apart end at 15 * 22 = 330, below the 360 that fromHsv does not
        // accept.
        image.fill(QColor::fromHsv(i * 22, 180, 220));
        pictures.push_back(image);
    }
    for (int i = 0; i < BallScene::kMaxCards; ++i) {
        std::optional<Rect> tile;
        // The first 40 cards also get a tile in the closed ball, 8 across and 5 down. Card 39
        // lands at (674, 130) and ends at (688, 141), inside ballRect; later cards keep an empty
        // optional.
        if (i < 40) tile = Rect(590 + (i % 8) * 12.0, 50 + (i / 8) * 20.0, 14, 11);
        // Twenty cards a row at a 61 by 44 pitch: card 239 sits at (1199, 724) and still ends
        // inside openRect. QImage shares its pixels, so the cards refer to 16 pictures rather than
        // holding copies. The last value runs from 0 to 1 in steps of one ninth.
        s.cards.push_back({UUID::random(), pictures[i % 16], Rect(40 + (i % 20) * 61.0, 240 + (i / 20) * 44.0, 56, 40),
                           tile, (i % 10) / 9.0});
    }
    return s;
}

const BallScene& theScene() {
    // Built on first use and kept, so the random card ids and the pictures are the same for every
    // build in the run.
    static const BallScene s = scene();
    return s;
}

QImage& screen() {
    // The constructor leaves the pixels unset; timeFrames fills the image before each painting.
    static QImage image(static_cast<int>(kScreenWidth * kPixelRatio), static_cast<int>(kScreenHeight * kPixelRatio),
                        QImage::Format_ARGB32_Premultiplied);
    return image;
}

// A root the size of the screen holding a clock with the spin-out recorded on it.
struct Stage {
    Layer::Ref root = Layer::make();
    Layer::Ref clock = Layer::make();
    double end = 0;
    explicit Stage(bool animated) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        root->setFrame(Rect(0, 0, kScreenWidth, kScreenHeight));
        root->setBackgroundColor(LayerColor::rgb(1, 1, 1));
        root->addSublayer(clock);
        BallTransition::Timeline timeline{clock, 0};
        BallTransition::buildSpinOut(theScene(), timeline);
        // Read only after the build, as the timeline is created before the scene's length is
        // known.
        end = timeline.end;
        clock->setSpeed(0);
        // Holds the clock halfway, at the same moment for the animated and the stripped stage.
        clock->setTimeOffset(end / 2);
        // Takes the animations off the clock's direct sublayers but leaves the layers in place, so
        // the comparison paints the same tree.
        if (!animated)
            for (const auto& layer : clock->sublayers()) layer->removeAllAnimations();
        LayerTransaction::commit();
    }
};

void BM_BuildSpinOut240(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Layer::Ref clock = Layer::make();
        LayerTransaction::begin();
        BallTransition::Timeline timeline{clock, 0};
        BallTransition::buildSpinOut(theScene(), timeline);
        LayerTransaction::commit();
        // Read before the clock layer leaves scope, so releasing the layers is not counted.
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(timeline.end);
    }
    const double perBuild = total / static_cast<double>(state.iterations());
    state.counters["ms_per_build"] = perBuild;
    // A share of one 60 Hz frame: a build of 5 ms gives 5 / 16.67 = 0.3, and above 1 a build alone
    // overruns the frame.
    state.counters["of_16.7ms_frame"] = perBuild / kFrameBudgetMs;
}

template <typename Paint>
void timeFrames(benchmark::State& state, Paint paint) {
    double total = 0;
    for (auto _ : state) {
        // Clearing comes before the start reading, so it stays out of ms_per_frame.
        screen().fill(Qt::white);
        auto start = std::chrono::steady_clock::now();
        QPainter painter(&screen());
        // Layers are laid out in 1280 by 800 points; doubling the scale makes them cover all the
        // image's pixels.
        painter.scale(kPixelRatio, kPixelRatio);
        paint(painter);
        // Ended by hand so that finishing the painting falls inside the measured span, not in the
        // destructor after it.
        painter.end();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
}

void BM_SpinOutMidFlightFrame(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the stage is built once.
    static Stage stage(true);
    timeFrames(state, [&](QPainter& painter) { LayerRenderer::render(painter, *stage.root, 0); });
}

// As it plays: every frame a step further along, so every card has a new size.
void BM_SpinOutPlayingFrame(benchmark::State& state) {
    static Stage stage(true);
    int frame = 0;
    timeFrames(state, [&](QPainter& painter) {
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
        // Steps through 60 offsets and wraps: frame 0 is at 0.1 of the length, frame 30 at 0.5,
        // frame 59 at about 0.887. Both ends of the transition are left out.
        stage.clock->setTimeOffset(stage.end * (0.1 + 0.8 * (frame++ % 60) / 60.0));
        LayerTransaction::commit();
        LayerRenderer::render(painter, *stage.root, 0);
    });
}

void BM_SameLayersWithoutAnimations(benchmark::State& state) {
    static Stage stage(false);
    timeFrames(state, [&](QPainter& painter) { LayerRenderer::render(painter, *stage.root, 0); });
}

}  // namespace

BENCHMARK(BM_BuildSpinOut240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpinOutMidFlightFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpinOutPlayingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameLayersWithoutAnimations)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Lets the run work without a display, while a platform chosen in the environment wins. Qt
    // reads the variable when the application is constructed, so it must be set first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
