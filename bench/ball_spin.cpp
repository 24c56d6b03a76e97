// Fifty collapsed groups of forty cards, all in view: one spin frame
// (`stepBalls`) against a bare loop computing the same 2,000 tile placements
// into an array, and painting the balls at scale 2 into 2560 × 1600 against
// the 16.7 ms of a 60 Hz frame and a bare QPainter loop drawing the same tiles.
#include <benchmark/benchmark.h>

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "Canvas/BallGeometry.h"
#include "CanvasBench.h"
#include "Layers/LayerRenderer.h"
#include "Support/CanvasViewTestAccess.h"

namespace {

using namespace tesselwick;

constexpr int kBalls = 50;
constexpr int kTiles = 40;

// A 64-pixel thumbnail of one colour per file, answered within the request.
class ColourThumbnails final : public ThumbnailSource {
public:
    Generation start(const std::string& path, int, Completion completion) override {
        const std::uint32_t colour = 0xff000000u | static_cast<std::uint32_t>(std::hash<std::string>{}(path) & 0xffffff);
        std::vector<std::uint32_t> words(64 * 64, colour);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
        completion(PixelImage::make(64, 64, 256, std::vector<std::uint8_t>(bytes, bytes + words.size() * 4)));
        return ++generations_;
    }
    void cancel(Generation) override {}

private:
    Generation generations_ = 0;
};

// Ten across and five down fill 1280 × 800 points.
std::vector<CanvasItem> ballItems() {
    std::vector<CanvasItem> items;
    for (int g = 0; g < kBalls; ++g) {
        CanvasItem group = CanvasItem::region("Group " + std::to_string(g),
                                              Rect((g % 10) * 128.0, (g / 10) * 160.0, 124, 156), CanvasColor::teal);
        group.isCollapsed = true;
        items.push_back(group);
        for (int i = 0; i < kTiles; ++i) {
            CanvasItem card = CanvasItem::file("/bench/" + std::to_string(g) + "/" + std::to_string(i) + ".jpg",
                                               {i * 220.0, 0}, {200, 150 + (i % 3) * 40.0});
            card.parentID = group.id;
            items.push_back(card);
        }
    }
    return items;
}

struct BallBoard : bench::CanvasBench {
    BallBoard() : CanvasBench(std::make_shared<ColourThumbnails>(), ballItems(), Camera({-1, -1}, 1)) {}
};

std::unique_ptr<BallBoard>& boardSlot() {
    static std::unique_ptr<BallBoard> instance;
    return instance;
}

BallBoard& board() {
    if (!boardSlot()) boardSlot() = std::make_unique<BallBoard>();
    return *boardSlot();
}

void BM_StepBalls(benchmark::State& state) {
    BallBoard& b = board();
    const std::shared_ptr<DisplayLink>& link = CanvasViewTestAccess::ballSpin(*b.view).link();
    if (b.view->visibleBalls().size() != kBalls || !link) {
        state.SkipWithError("the balls are not all in view");
        return;
    }
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        link->fire(t, t + 1.0 / 60);
    }
    state.counters["tiles"] = kBalls * kTiles;
}

// The same placements, written into an array instead of layers.
void BM_BarePlacementLoop(benchmark::State& state) {
    struct Placed {
        double x, y, width, height, depth;
    };
    const std::vector<SpherePoint> points = BallGeometry::points(kTiles);
    std::vector<double> aspects(kTiles);
    for (int i = 0; i < kTiles; ++i) aspects[i] = std::sqrt(std::clamp(200.0 / (150 + (i % 3) * 40.0), 0.5, 2.0));
    std::vector<Placed> out(kBalls * kTiles);
    const double w = 86, t = w * 0.15, r = w / 2 - 0.55 * t;
    double time = 0;
    for (auto _ : state) {
        time += 1.0 / 60;
        const double angle = time * BallGeometry::spinSpeed;
        for (int g = 0; g < kBalls; ++g) {
            for (int i = 0; i < kTiles; ++i) {
                const auto p = BallGeometry::project(points[i], angle, 0.32, 3.2);
                const double side = t * p.scale * (0.8 + 0.2 * p.depth);
                out[g * kTiles + i] = {w / 2 + r * p.x, w / 2 + r * p.y, side * aspects[i], side / aspects[i], p.depth};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_PaintBalls(benchmark::State& state) {
    BallBoard& b = board();
    const std::shared_ptr<DisplayLink>& link = CanvasViewTestAccess::ballSpin(*b.view).link();
    if (!link) {
        state.SkipWithError("the balls do not turn");
        return;
    }
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    // The spin goes on across repetitions: one starting again would paint the
    // angles an earlier one left in the caches.
    static double t = 0;
    // The first frame makes every tile's image, once, as balls come into view
    // (about a second); left in, it decides the iteration count and each
    // repetition times one frame. The goal is the frames of the spin after it.
    if (t == 0) {
        t += 1.0 / 60;
        link->fire(t, t + 1.0 / 60);
        QPainter painter(&image);
        painter.scale(2, 2);
        LayerRenderer::render(painter, *b.view->rootLayer(), 0);
    }
    double total = 0;
    for (auto _ : state) {
        t += 1.0 / 60;
        link->fire(t, t + 1.0 / 60);
        state.PauseTiming();
        image.fill(Qt::transparent);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&image);
        painter.scale(2, 2);
        LayerRenderer::render(painter, *b.view->rootLayer(), 0);
        painter.end();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
    state.counters["frame_budget_ms"] = 1000.0 / 60;
}

// The same tiles painted by hand with QPainter: a rounded translucent
// background, the picture clipped to the rounded tile, a rounded border.
void BM_BarePaintLoop(benchmark::State& state) {
    BallBoard& b = board();
    if (!CanvasViewTestAccess::ballSpin(*b.view).link()) {
        state.SkipWithError("the balls do not turn");
        return;
    }
    struct Tile {
        QRectF rect;
        double opacity;
        QImage image;
    };
    std::vector<Tile> tiles;
    for (const auto& layer : b.view->visibleBalls()) {
        const Rect ball = layer->ball->frame().offsetBy(layer->frame().minX(), layer->frame().minY());
        const auto placed = layer->ball->placements(1);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Rect r = placed[i].frame.offsetBy(ball.minX() + 1, ball.minY() + 1);
            tiles.push_back({QRectF(r.minX(), r.minY(), r.width(), r.height()), 0.45 + 0.55 * placed[i].depth,
                             layer->ball->items()[i].image});
        }
    }
    std::sort(tiles.begin(), tiles.end(), [](const Tile& x, const Tile& y) { return x.opacity < y.opacity; });
    QImage image(2560, 1600, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::transparent);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QPainter painter(&image);
        painter.scale(2, 2);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Tile& tile : tiles) {
            QPainterPath outline;
            outline.addRoundedRect(tile.rect, 5, 5);
            QPainterPath inner;
            inner.addRoundedRect(tile.rect.adjusted(2, 2, -2, -2), 3, 3);
            painter.setOpacity(tile.opacity);
            painter.fillPath(outline, QColor::fromRgbF(0.5, 0.5, 0.5, 0.25));
            painter.save();
            painter.setClipPath(outline);
            painter.drawImage(tile.rect, tile.image);
            painter.restore();
            QPainterPath ring = outline;
            ring.addPath(inner);
            ring.setFillRule(Qt::OddEvenFill);
            painter.fillPath(ring, QColor::fromRgbF(1, 1, 1, 0.95));
        }
        painter.end();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StepBalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePlacementLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintBalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePaintLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tesselwick::bench::runCanvasBenchmarks(argc, argv, [] { boardSlot().reset(); });
}
