// What a board at rest costs the process: the canvas view on a board of
// 20,000 cards, shown at scale 2 offscreen, left to Qt's event loop for two
// seconds, with one turning ball in view and with nothing moving. Each reports
// process CPU seconds per second of event-loop time, the paints it took and
// the device pixels an average paint covered.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <chrono>
#include <ctime>

#include "CanvasBench.h"

namespace {

using namespace tesselwick;

constexpr double kStretch = 2;  // seconds of event loop per run

// Counts the view's paints and the pixels they cover.
class PaintCounter final : public QObject {
public:
    long paints = 0;
    double pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

struct Board : bench::CanvasBench {
    PaintCounter counter;

    Board() : CanvasBench(std::make_shared<bench::InstantThumbnails>(), bench::hundredGroups(true), Camera({-1, -1}, 1)) {
        view->installEventFilter(&counter);
    }
};

std::unique_ptr<Board>& boardSlot() {
    static std::unique_ptr<Board> instance;
    return instance;
}

Board& board() {
    if (!boardSlot()) boardSlot() = std::make_unique<Board>();
    return *boardSlot();
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void runEventLoop(double seconds) {
    QEventLoop events;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &events, &QEventLoop::quit);
    events.exec();
}

// Shows the camera's view, lets the thumbnails and the first frames land, then
// times stretches of the event loop.
void restingBoard(benchmark::State& state, Camera camera, bool ballInView) {
    Board& b = board();
    b.view->setCamera(camera, false);
    b.loop->advance(1);
    b.workers->runAll();
    b.loop->runPending();
    runEventLoop(0.5);
    if ((b.view->visibleBalls().size() == 1) != ballInView) {
        state.SkipWithError(ballInView ? "the ball is not in view" : "a ball is in view");
        return;
    }
    double cpu = 0, wall = 0, pixels = 0;
    long paints = 0;
    for (auto _ : state) {
        const long paintsBefore = b.counter.paints;
        const double pixelsBefore = b.counter.pixels;
        const double cpuBefore = processSeconds();
        const auto start = std::chrono::steady_clock::now();
        runEventLoop(kStretch);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += processSeconds() - cpuBefore;
        paints += b.counter.paints - paintsBefore;
        pixels += b.counter.pixels - pixelsBefore;
    }
    const double ratio = b.view->devicePixelRatioF();
    state.counters["cpu_s_per_s"] = cpu / wall;
    state.counters["paints_per_s"] = static_cast<double>(paints) / wall;
    state.counters["px_per_paint"] = paints ? pixels * ratio * ratio / static_cast<double>(paints) : 0;
}

// The ball with the cards of three groups around it.
void BM_TurningBall(benchmark::State& state) { restingBoard(state, Camera({2700, 1400}, 0.35), true); }

// Four groups' cards alike, two groups to the right, and no ball: nothing moves.
void BM_StillBoard(benchmark::State& state) { restingBoard(state, Camera({11900, 1400}, 0.35), false); }

BENCHMARK(BM_TurningBall)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillBoard)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] { boardSlot().reset(); });
}
